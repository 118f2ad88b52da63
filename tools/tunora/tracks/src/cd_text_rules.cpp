/*
 * Checks ISRC and MCN codes character by character, so that the same functions serve half-typed
 * and finished input: the Check functions tell incomplete from invalid, and the Fits functions
 * accept a complete code or none.
 */
#include "tunora/cd_text_rules.h"

namespace tunora {
namespace {

// Only ASCII digits count; QChar::isDigit() would take those of other scripts too.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(QChar c) { return c >= u'A' && c <= u'Z'; }

}  // namespace

QString NormalIsrc(const QString& typed) { return typed.toUpper(); }

CodeState CheckIsrc(const QString& isrc) {
  if (isrc.isEmpty()) return CodeState::kNone;
  if (isrc.size() > kIsrcLength) return CodeState::kInvalid;
  for (qsizetype i = 0; i < isrc.size(); ++i) {
    const QChar c = isrc[i];
    // USRC17607839 splits into US, RC1 and 7607839. Small letters fail, so NormalIsrc() must run
    // first.
    const bool fits = i < 2 ? IsLetter(c) : i < 5 ? IsLetter(c) || IsDigit(c) : IsDigit(c);
    if (!fits) return CodeState::kInvalid;
  }
  return isrc.size() == kIsrcLength ? CodeState::kValid : CodeState::kIncomplete;
}

bool IsrcFits(const QString& isrc) {
  const CodeState state = CheckIsrc(isrc);
  return state == CodeState::kNone || state == CodeState::kValid;
}

CodeState CheckMcn(const QString& mcn) {
  if (mcn.isEmpty()) return CodeState::kNone;
  if (mcn.size() > kMcnLength) return CodeState::kInvalid;
  for (const QChar c : mcn) {
    if (!IsDigit(c)) return CodeState::kInvalid;
  }
  return mcn.size() == kMcnLength ? CodeState::kValid : CodeState::kIncomplete;
}

bool McnFits(const QString& mcn) {
  const CodeState state = CheckMcn(mcn);
  return state == CodeState::kNone || state == CodeState::kValid;
}

}  // namespace tunora
