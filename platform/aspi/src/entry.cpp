// The module's entry points, each checked against the type the engine binds it as.
#include <type_traits>

#include "aspi/layer.h"

using namespace platform::aspi;

extern "C" {

__attribute__((visibility("default"))) uint32_t SendASPI32Command(void* request) {
  return aspi_layer::TheLayer().Send(request);
}

__attribute__((visibility("default"))) uint32_t GetASPI32SupportInfo() {
  return aspi_layer::TheLayer().SupportInfo();
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&SendASPI32Command), ExecuteFn>);
static_assert(std::is_same_v<decltype(&GetASPI32SupportInfo), SupportInfoFn>);
