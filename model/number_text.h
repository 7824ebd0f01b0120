#pragma once

#include <cstdint>
#include <string>

namespace rirezur2 {

// A whole number as the counters and records show it: plain decimal.
inline std::string PlainNumber(std::int32_t n) {
  return std::to_string(n);
}

// A whole number with a blank in front when it is zero or positive and the minus sign in its
// place otherwise: the stage number on the main window and the range on the stage-choice dialog.
inline std::string SignedNumber(std::int32_t n) {
  // Appended rather than `" " + text`: g++ 12 at -O3 warns falsely (-Wrestrict) on that form.
  std::string text = n >= 0 ? " " : "";
  text += std::to_string(n);
  return text;
}

}  // namespace rirezur2
