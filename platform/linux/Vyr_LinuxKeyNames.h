// The names of keyboard keys in key events, by USB HID keyboard usage code (SDL's
// scancodes are those codes).
#pragma once

namespace Vyr
{

namespace LinuxKeyNames
{

// "" for a code the table does not name.
const char* NameForKey(int code);

} // namespace LinuxKeyNames

} // namespace Vyr
