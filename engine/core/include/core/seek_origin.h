#pragma once
// Where a file offset counts from.
enum class SeekOrigin { Begin, Current, End };
