// Texts between the program (GBK) and the engine's strings.
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/types.h"

namespace script {

// GBK to the UTF-8 that the engine takes.
std::string ToEngineText(const rt::Text& gbk);
// An engine string (UTF-8, surrogates encoded one by one) to GBK.
rt::Text FromEngineText(std::string_view engine);
// A number as the object commands write it: up to 15 significant digits,
// an integral number without a fraction.
rt::Text NumberText(double number);

}  // namespace script
