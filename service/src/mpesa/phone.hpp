#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimhale::mpesa {

// A Kenyan mobile number typed as 07XXXXXXXX, 7XXXXXXXX, 2547XXXXXXXX or
// +2547XXXXXXXX, in the 2547XXXXXXXX form Daraja wants; nullopt for anything
// else. Surrounding blanks are ignored, inner ones are not.
std::optional<std::string> normalise_phone(std::string_view text);

// The refusal of a number normalise_phone() does not take, naming the field.
std::string phone_refusal(std::string_view field);

}  // namespace brimhale::mpesa
