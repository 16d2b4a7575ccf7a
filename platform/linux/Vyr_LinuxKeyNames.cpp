/*
 * Turns a key code into its fixed name by binary search over a constant table; nothing is
 * allocated or changed, so calls need no set-up and may come in any order.
 */
#include "linux/Vyr_LinuxKeyNames.h"

#include <algorithm>
#include <iterator>

namespace Vyr
{

namespace LinuxKeyNames
{

namespace
{

struct Entry
{
	int code;
	// A string literal, so the pointer NameForKey returns stays valid for the whole run and must
	// not be freed.
	const char* name;
};

// Sorted by code.
const Entry kKeys[] = {
	{4, "a"},
	{5, "b"},
	{6, "c"},
	{7, "d"},
	{8, "e"},
	{9, "f"},
	{10, "g"},
	{11, "h"},
	{12, "i"},
	{13, "j"},
	{14, "k"},
	{15, "l"},
	{16, "m"},
	{17, "n"},
	{18, "o"},
	{19, "p"},
	{20, "q"},
	{21, "r"},
	{22, "s"},
	{23, "t"},
	{24, "u"},
	{25, "v"},
	{26, "w"},
	{27, "x"},
	{28, "y"},
	{29, "z"},
	{30, "1"},
	{31, "2"},
	{32, "3"},
	{33, "4"},
	{34, "5"},
	{35, "6"},
	{36, "7"},
	{37, "8"},
	{38, "9"},
	{39, "0"},
	{40, "enter"},
	{41, "escape"},
	{42, "deleteBack"},
	{43, "tab"},
	{44, "space"},
	{45, "-"},
	{46, "="},
	{47, "["},
	{48, "]"},
	{49, "\\"},
	{51, ";"},
	{52, "'"},
	{53, "`"},
	{54, ","},
	{55, "."},
	{56, "/"},
	{57, "capsLock"},
	{58, "f1"},
	{59, "f2"},
	{60, "f3"},
	{61, "f4"},
	{62, "f5"},
	{63, "f6"},
	{64, "f7"},
	{65, "f8"},
	{66, "f9"},
	{67, "f10"},
	{68, "f11"},
	{69, "f12"},
	{73, "insert"},
	{74, "home"},
	{75, "pageUp"},
	{76, "deleteForward"},
	{77, "end"},
	{78, "pageDown"},
	{79, "right"},
	{80, "left"},
	{81, "down"},
	{82, "up"},
	{83, "numLock"},
	{84, "numPad/"},
	{85, "numPad*"},
	{86, "numPad-"},
	{87, "numPad+"},
	{88, "numPadEnter"},
	{89, "numPad1"},
	{90, "numPad2"},
	{91, "numPad3"},
	{92, "numPad4"},
	{93, "numPad5"},
	{94, "numPad6"},
	{95, "numPad7"},
	{96, "numPad8"},
	{97, "numPad9"},
	{98, "numPad0"},
	{99, "numPad."},
	{103, "numPad="},
	{104, "f13"},
	{105, "f14"},
	{106, "f15"},
	{107, "f16"},
	{108, "f17"},
	{109, "f18"},
	{110, "f19"},
	{111, "f20"},
	{118, "menu"},
	{127, "volumeMute"},
	{128, "volumeUp"},
	{129, "volumeDown"},
	{133, "numPad,"},
	{158, "back"},
	{224, "leftControl"},
	{225, "leftShift"},
	{226, "leftAlt"},
	{227, "leftCommand"},
	{228, "rightControl"},
	{229, "rightShift"},
	{230, "rightAlt"},
	{231, "rightCommand"},
	{669, "function"},
};

} // namespace

const char* NameForKey(int code)
{
	// Finds the first entry whose code is not below the one asked for; this relies on the table's
	// ascending order, and a misplaced row could make lookups miss.
	const Entry* found = std::lower_bound(std::begin(kKeys), std::end(kKeys), code,
		[](const Entry& entry, int value)
		{ return entry.code < value; });
	// The end test comes first because a code above 669 leaves no entry to read. The equality test
	// handles gaps: 50 lands on the entry for 51 and gives "", not ";".
	return found != std::end(kKeys) && found->code == code ? found->name : "";
}

} // namespace LinuxKeyNames

} // namespace Vyr
