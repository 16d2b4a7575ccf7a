// Vyr::HIDKeyNames: the names of keys for key events, by USB HID keyboard usage code.
#pragma once

namespace Vyr
{

class HIDKeyNames
{
public:
	// "" for a code without a name.
	static const char* GetNameForKey(int usage);
	static int GetModifierMaskForKey(int) { return 0; }
	static int GetCount();
};

} // namespace Vyr
