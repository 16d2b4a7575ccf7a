// The text objects' Lua keys (ReadKey, SetValueForKey, the four methods), then the editing
// operations. Offsets count characters (code points), as the scripts see them.
#include "linux/Native/Vyr_LinuxTextObject.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Lua/Vyr_LuaLibNative.h"
#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_PlatformFont.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"

#include "lauxlib.h"
#include "lua.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>

namespace Vyr
{

namespace
{

// Turns UTF-8 into one element per code point, so sizes and indexes of the result are character
// offsets. A bad lead byte, a bad continuation byte or a sequence cut off by the end gives U+FFFD
// and skips one byte, so decoding resumes at the next possible lead byte.
std::u32string FromUtf8(const std::string& text)
{
	std::u32string out;
	for (size_t i = 0; i < text.size();)
	{
		const unsigned char c = static_cast<unsigned char>(text[i]);
		// The top bits of the lead byte give the number of bytes that follow: 0xE2 >> 4 is 14, so
		// two follow. -1 marks a byte that cannot start a sequence.
		int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1
			: (c >> 4) == 14                     ? 2
			: (c >> 3) == 30                     ? 3
												 : -1;
		// A sequence whose last byte would lie past the end is replaced here, before the loop
		// below could read outside the text.
		if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0))
		{
			out.push_back(0xfffd);
			++i;
			continue;
		}
		// The longer the sequence, the fewer payload bits its lead byte holds. For E2 80 A2 the
		// mask is 0x0F, which leaves 2; the two steps of the loop make that 0x80 and then 0x2022.
		char32_t code = extra == 0 ? c : (c & (0x3f >> extra));
		bool valid = true;
		for (int k = 1; k <= extra; ++k)
		{
			const unsigned char next = static_cast<unsigned char>(text[i + k]);
			valid = valid && (next & 0xc0) == 0x80;
			code = (code << 6) | (next & 0x3f);
		}
		out.push_back(valid ? code : 0xfffd);
		i += valid ? extra + 1 : 1;
	}
	return out;
}

// The way back from FromUtf8, with one to four bytes chosen by the size of the code point. U+2022
// takes the third branch and gives E2 80 A2.
std::string ToUtf8(const std::u32string& text)
{
	std::string out;
	for (char32_t c : text)
	{
		if (c < 0x80)
		{
			out.push_back(char(c));
		}
		else if (c < 0x800)
		{
			out.push_back(char(0xc0 | (c >> 6)));
			out.push_back(char(0x80 | (c & 0x3f)));
		}
		else if (c < 0x10000)
		{
			out.push_back(char(0xe0 | (c >> 12)));
			out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
			out.push_back(char(0x80 | (c & 0x3f)));
		}
		else
		{
			out.push_back(char(0xf0 | (c >> 18)));
			out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
			out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
			out.push_back(char(0x80 | (c & 0x3f)));
		}
	}
	return out;
}

// True when a character has Unicode's general category "Symbol, other". ReplaceSelection uses it
// to filter what is typed into a no-emoji field; text set by a script does not pass through it.
bool HasOtherSymbol(const std::u32string& text)
{
	return std::any_of(text.begin(), text.end(), [](char32_t c)
		{ return u_charType(UChar32(c)) == U_OTHER_SYMBOL; });
}

// Keyboard types by name; the names of types 1, 2, 6, 9 and 10 are the platform's own.
struct NamedValue
{
	const char* name;
	int value;
};

// No table here has an entry for 0: it is what ValueForName gives for an unknown name, and
// NameForValue turns it into the default name its caller supplies.
const NamedValue kKeyboardTypes[] = {
	{"UIKeyboardTypeASCIICapable", 1},
	{"UIKeyboardTypeNumbersAndPunctuation", 2},
	{"url", 3},
	{"number", 4},
	{"phone", 5},
	{"UIKeyboardTypeNamePhonePad", 6},
	{"email", 7},
	{"decimal", 8},
	{"UIKeyboardTypeTwitter", 9},
	{"UIKeyboardTypeWebSearch", 10},
};

const NamedValue kAutocorrection[] = {{"UITextAutocorrectionTypeNo", 1}, {"UITextAutocorrectionTypeYes", 2}};
const NamedValue kSpellChecking[] = {{"UITextSpellCheckingTypeNo", 1}, {"UITextSpellCheckingTypeYes", 2}};
const NamedValue kClearButton[] = {{"UITextClearButtonModeWhileEditing", 1},
	{"UITextClearButtonModeUnlessEditing", 2}, {"UITextClearButtonModeAlways", 3}};
const NamedValue kReturnKeys[] = {{"go", 1}, {"join", 3}, {"next", 4}, {"route", 5}, {"search", 6}, {"send", 7},
	{"done", 9}, {"emergencycall", 10}};

// Looks up a script's string. The type is tested first because lua_tostring would convert a number
// on the stack in place; a value that is not a string, or a name not in the table, gives 0.
template <size_t N>
int ValueForName(const NamedValue (&table)[N], lua_State* L, int index)
{
	if (lua_type(L, index) != LUA_TSTRING)
	{
		return 0;
	}
	const char* name = lua_tostring(L, index);
	for (const NamedValue& entry : table)
	{
		if (std::strcmp(entry.name, name) == 0)
		{
			return entry.value;
		}
	}
	return 0;
}

template <size_t N>
const char* NameForValue(const NamedValue (&table)[N], int value, const char* otherwise)
{
	for (const NamedValue& entry : table)
	{
		if (entry.value == value)
		{
			return entry.name;
		}
	}
	return otherwise;
}

const char* AlignmentName(int alignment)
{
	return alignment == 1 ? "center" : alignment == 2 ? "right"
													  : "left";
}

} // namespace

// The kind sets the starting behaviour: a field is editable and has its font size scaled, a box is
// neither until a script changes it. The point size set here is provisional, as Initialize divides
// it by the scale factor.
LinuxTextObject::LinuxTextObject(Vyr_Allocator* allocator, LinuxNativeViews& views, const Rect& bounds, Kind kind,
	float standardFontSize) :
	LinuxDisplayObject(allocator, views, bounds),
	fKind(kind),
	fStandardFontSize(standardFontSize),
	fPointSize(standardFontSize),
	fFontSizeScaled(kind == kField),
	fEditable(kind == kField)
{
	SetClassName(kind == kField ? "TextField" : "TextBox");
}

// Defined here because the header only declares PlatformFont, and the unique_ptr needs the
// complete type to delete it.
LinuxTextObject::~LinuxTextObject() = default;

std::string LinuxTextObject::GetFontName() const
{
	const char* name = fFont ? fFont->Name() : nullptr;
	return name ? name : "";
}

const LuaProxyVTable& LinuxTextObject::GetProxyVTable() const
{
	return IsField() ? static_cast<const LuaProxyVTable&>(LuaNativeObjectProxyVTable::TextField())
					 : LuaNativeObjectProxyVTable::TextBox();
}

bool LinuxTextObject::Initialize()
{
	// The standard size is divided by the views' scale factor: 17 at a factor of 2 gives 8.5.
	// SetValueForKey falls back to the same quotient for unusable sizes.
	fPointSize = fStandardFontSize / ScaleFactor();
	return LinuxDisplayObject::Initialize();
}

float LinuxTextObject::ContentScaleX() const
{
	// Without a display the scale is 1, so the size conversions still have a factor to work with.
	return GetDisplay() ? GetDisplay()->ContentScaleX() : 1.0f;
}

float LinuxTextObject::ScaleFactor() const
{
	return GetViews().GetContentScaleFactor();
}

std::string LinuxTextObject::GetShownText() const
{
	// The placeholder comes before the secure test, so it stays readable in a secure field.
	if (IsShowingPlaceholder())
	{
		return fPlaceholder;
	}
	if (fSecure)
	{
		std::string dots;
		// One bullet for each character, not for each byte, because fText holds code points.
		for (size_t i = 0; i < fText.size(); ++i)
		{
			dots += "\u2022";
		}
		return dots;
	}
	return ToUtf8(fText);
}

// A field works this out from its text each time. A box needs a flag, because its placeholder goes
// away when editing begins even though the text is still empty.
bool LinuxTextObject::IsShowingPlaceholder() const
{
	if (IsField())
	{
		return fText.empty() && fHasPlaceholder;
	}
	return fShowingPlaceholder;
}

uint32_t LinuxTextObject::GetTextColor() const
{
	if (IsShowingPlaceholder())
	{
		return kPlaceholderColor;
	}
	return fHasUserColor ? fUserColor : kLabelColor;
}

// The box shows its placeholder as grey text in place of an empty text.
void LinuxTextObject::UpdatePlaceholder()
{
	// A box with real text, or with no placeholder, only has the flag cleared and is redrawn. What
	// passes is an empty box or one that already shows its placeholder.
	if ((!fText.empty() && !fShowingPlaceholder) || !fHasPlaceholder)
	{
		ResetTextView();
		return;
	}
	fText.clear();
	fShowingPlaceholder = true;
	// The selection must fit the text, which is now empty.
	fSelectionStart = fSelectionEnd = fAnchor = 0;
	Changed();
}

void LinuxTextObject::ResetTextView()
{
	// fText is cleared together with the flag, so real text is never dropped here: while the flag
	// is set there is none.
	if (fShowingPlaceholder)
	{
		fText.clear();
		fShowingPlaceholder = false;
	}
	Changed();
}

int LinuxTextObject::ValueForKey(lua_State* L, const char* key) const
{
	if (int n = ReadKey(L, key))
	{
		return n;
	}
	return LinuxDisplayObject::ValueForKey(L, key);
}

// Pushes one value and returns 1 for a key it knows, or pushes nothing and returns 0, upon which
// ValueForKey asks the base class.
int LinuxTextObject::ReadKey(lua_State* L, const char* key) const
{
	const bool field = IsField();
	if (std::strcmp(key, "text") == 0)
	{
		lua_pushstring(L, fShowingPlaceholder ? "" : ToUtf8(fText).c_str());
	}
	else if (std::strcmp(key, "size") == 0)
	{
		// The inverse of the division in SetFontSize: 8.5 points with a content scale of 2 and a
		// scale factor of 1 read as 17. An unscaled size is given as stored.
		lua_pushnumber(L, fFontSizeScaled ? fPointSize * ContentScaleX() * ScaleFactor() : fPointSize);
	}
	else if (std::strcmp(key, "font") == 0)
	{
		// A new font of the view's face, sized as "size" reads.
		const float size = fFontSizeScaled ? fPointSize * ContentScaleX() * ScaleFactor() : fPointSize;
		PlatformFont* font = nullptr;
		if (fFont)
		{
			// The clone is resized, so the view's own font keeps its point size.
			font = fFont->CloneUsing(GetAllocator());
			font->SetSize(size);
		}
		else if (MPlatform* platform = LuaContext::GetPlatform(L))
		{
			font = platform->CreateFont(0, size);
		}
		// When no font was pushed, nil takes its place, so the single result announced by the
		// return below is really on the stack.
		if (LuaLibNative::PushFont(L, font) == 0)
		{
			lua_pushnil(L);
		}
	}
	else if (std::strcmp(key, "isFontSizeScaled") == 0)
	{
		lua_pushboolean(L, fFontSizeScaled);
	}
	else if (std::strcmp(key, "setTextColor") == 0)
	{
		Lua::PushCachedFunction(L, SetTextColorMethod);
	}
	else if (std::strcmp(key, "setReturnKey") == 0)
	{
		Lua::PushCachedFunction(L, SetReturnKeyMethod);
	}
	else if (std::strcmp(key, "setSelection") == 0)
	{
		Lua::PushCachedFunction(L, SetSelectionMethod);
	}
	else if (std::strcmp(key, "getSelection") == 0)
	{
		Lua::PushCachedFunction(L, GetSelectionMethod);
	}
	else if (std::strcmp(key, "align") == 0)
	{
		lua_pushstring(L, AlignmentName(fAlignment));
	}
	else if (std::strcmp(key, "placeholder") == 0)
	{
		if (fHasPlaceholder)
		{
			lua_pushstring(L, fPlaceholder.c_str());
		}
		else
		{
			lua_pushnil(L);
		}
	}
	else if (!field && std::strcmp(key, "isEditable") == 0)
	{
		lua_pushboolean(L, fEditable);
	}
	else if (!field)
	{
		// The keys below belong to fields alone; for a box they go on to the base class.
		return 0;
	}
	else if (std::strcmp(key, "isSecure") == 0)
	{
		lua_pushboolean(L, fSecure);
	}
	else if (std::strcmp(key, "inputType") == 0)
	{
		lua_pushstring(L, fNoEmoji ? "no-emoji" : NameForValue(kKeyboardTypes, fKeyboardType, "default"));
	}
	else if (std::strcmp(key, "autocorrectionType") == 0)
	{
		lua_pushstring(L, NameForValue(kAutocorrection, fAutocorrection, "UITextAutocorrectionTypeDefault"));
	}
	else if (std::strcmp(key, "spellCheckingType") == 0)
	{
		lua_pushstring(L, NameForValue(kSpellChecking, fSpellChecking, "UITextSpellCheckingTypeDefault"));
	}
	else if (std::strcmp(key, "clearButtonMode") == 0)
	{
		lua_pushstring(L, NameForValue(kClearButton, fClearButtonMode, "UITextClearButtonModeNever"));
	}
	else if (std::strcmp(key, "margin") == 0)
	{
		// Four points converted in the same way as a scaled font size: a content scale of 2 and a
		// scale factor of 1 give 8.
		lua_pushnumber(L, 4.0f * ContentScaleX() * ScaleFactor());
	}
	else
	{
		return 0;
	}
	return 1;
}

// Takes numbers only; a numeric string counts as no size and brings back the standard one. The
// value is first converted to points, then checked, so 1.5 at a total scale of 2 becomes 0.75 and
// is replaced by the standard size.
void LinuxTextObject::SetFontSize(lua_State* L, int valueIndex)
{
	float size = 0.0f;
	if (lua_type(L, valueIndex) == LUA_TNUMBER)
	{
		size = float(lua_tonumber(L, valueIndex));
		if (fFontSizeScaled)
		{
			const float scale = ContentScaleX() * ScaleFactor();
			size = scale != 0.0f ? size / scale : 0.0f;
		}
	}
	// Written as a negation so that NaN, for which every comparison is false, also ends in the
	// standard size.
	if (!(size >= 1.0f))
	{
		size = fStandardFontSize / ScaleFactor();
	}
	if (size > 0.0f && size != fPointSize)
	{
		fPointSize = size;
		Changed();
	}
}

// Returns true for each key handled here, even when the value has the wrong type and is ignored;
// other keys get the base class's answer.
bool LinuxTextObject::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	const bool field = IsField();
	const int type = lua_type(L, valueIndex);
	if (std::strcmp(key, "text") == 0)
	{
		if (type == LUA_TSTRING || type == LUA_TNUMBER)
		{
			if (!field)
			{
				// The placeholder flag has to go first, or the box would go on hiding the new
				// text.
				ResetTextView();
			}
			fText = FromUtf8(lua_tostring(L, valueIndex));
			const int n = int(fText.size());
			// The caret goes behind the new text, since the old offsets may lie outside it. No
			// "userInput" event is sent for text set by a script.
			fSelectionStart = fSelectionEnd = fAnchor = n;
			Changed();
		}
	}
	else if (std::strcmp(key, "size") == 0)
	{
		SetFontSize(L, valueIndex);
	}
	else if (std::strcmp(key, "font") == 0)
	{
		// Only a "native.Font" is taken; any other value changes nothing.
		bool isFont = false;
		// lua_getmetatable pushes nothing when it fails, so the two pops belong inside this
		// branch: one for the value's metatable, one for the registered one.
		if (type == LUA_TUSERDATA && lua_getmetatable(L, valueIndex))
		{
			luaL_getmetatable(L, "native.Font");
			isFont = lua_rawequal(L, -1, -2) != 0;
			lua_pop(L, 2);
		}
		if (isFont)
		{
			PlatformFont* font = LuaLibNative::ToFont(L, valueIndex);
			float size = font ? font->Size() : 0.0f;
			// The limit applies to the font's own size, before any scaling. A null font has size 0
			// and so resets the size while the present face stays.
			if (size < 1.0f)
			{
				size = fStandardFontSize / ScaleFactor();
			}
			else if (fFontSizeScaled)
			{
				const float scale = ContentScaleX() * ScaleFactor();
				size = scale != 0.0f ? size / scale : size;
			}
			if (font)
			{
				// The view keeps a clone that it owns, so setting the size on the next line leaves
				// the script's font as it was.
				fFont.reset(font->CloneUsing(GetAllocator()));
				fFont->SetSize(size);
			}
			fPointSize = size;
			Changed();
		}
	}
	else if (std::strcmp(key, "isFontSizeScaled") == 0)
	{
		if (type == LUA_TBOOLEAN)
		{
			// Only the meaning of "size" changes: fPointSize stays, so the text is drawn as before
			// but "size" may read differently.
			fFontSizeScaled = lua_toboolean(L, valueIndex) != 0;
		}
	}
	else if (std::strcmp(key, "placeholder") == 0)
	{
		// Nil, or any value other than a string or number, takes the placeholder away.
		fHasPlaceholder = type == LUA_TSTRING || type == LUA_TNUMBER;
		fPlaceholder = fHasPlaceholder ? lua_tostring(L, valueIndex) : "";
		if (!field)
		{
			UpdatePlaceholder();
		}
		Changed();
	}
	else if (std::strcmp(key, "align") == 0)
	{
		const char* name = type == LUA_TSTRING ? lua_tostring(L, valueIndex) : "";
		fAlignment = std::strcmp(name, "center") == 0 ? 1 : std::strcmp(name, "right") == 0 ? 2
																							: 0;
		Changed();
	}
	else if (!field && std::strcmp(key, "isEditable") == 0)
	{
		const bool editable = lua_toboolean(L, valueIndex) != 0;
		if (editable != fEditable)
		{
			fEditable = editable;
		}
	}
	else if (!field)
	{
		// A box stops here, so the field settings below cannot be changed on it.
		return LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
	}
	else if (std::strcmp(key, "isSecure") == 0)
	{
		fSecure = lua_toboolean(L, valueIndex) != 0;
		Changed();
	}
	else if (std::strcmp(key, "inputType") == 0)
	{
		if (type == LUA_TSTRING && std::strcmp(lua_tostring(L, valueIndex), "no-emoji") == 0)
		{
			fNoEmoji = true;
			fKeyboardType = 0;
			fAutocapitalization = 2;
		}
		else
		{
			fKeyboardType = ValueForName(kKeyboardTypes, L, valueIndex);
			const int t = fKeyboardType;
			// The types url (3), email (7), 9 and 10 set 0. The others set 2, as does an unknown
			// name, which arrives here as 0.
			fAutocapitalization = (t == 3 || t == 7 || t == 9 || t == 10) ? 0 : 2;
		}
	}
	else if (std::strcmp(key, "autocorrectionType") == 0)
	{
		fAutocorrection = ValueForName(kAutocorrection, L, valueIndex);
	}
	else if (std::strcmp(key, "spellCheckingType") == 0)
	{
		fSpellChecking = ValueForName(kSpellChecking, L, valueIndex);
	}
	else if (std::strcmp(key, "clearButtonMode") == 0)
	{
		fClearButtonMode = ValueForName(kClearButton, L, valueIndex);
	}
	else if (std::strcmp(key, "hasBackground") == 0)
	{
		fBorderStyle = lua_toboolean(L, valueIndex) ? 3 : 0;
		// The base class is given the key as well; the border style is only this class's share of
		// it.
		return LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
	}
	else
	{
		return LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
	}
	return true;
}

// Finds the object a Lua method was called on by trying the two tables that GetProxyVTable hands
// out, which is what the cast relies on. The result is null for any other first argument, and the
// methods then do nothing.
LinuxTextObject* LinuxTextObject::MethodReceiver(lua_State* L)
{
	DisplayObject* object = Lua::GetDisplayObjectWithVTable(L, 1, &LuaNativeObjectProxyVTable::TextField());
	if (!object)
	{
		object = Lua::GetDisplayObjectWithVTable(L, 1, &LuaNativeObjectProxyVTable::TextBox());
	}
	return static_cast<LinuxTextObject*>(object);
}

int LinuxTextObject::SetTextColorMethod(lua_State* L)
{
	if (LinuxTextObject* text = MethodReceiver(L))
	{
		text->fUserColor = LuaLibDisplay::ToColorArg(L, 2, text->IsProperty(kIsV1Compatibility));
		// GetTextColor ignores fUserColor until this is set.
		text->fHasUserColor = true;
		if (!text->IsField())
		{
			text->UpdatePlaceholder();
		}
		text->Changed();
	}
	return 0;
}

int LinuxTextObject::SetReturnKeyMethod(lua_State* L)
{
	if (LinuxTextObject* text = MethodReceiver(L))
	{
		// The key name is the last argument. Without one, the last argument is the object itself,
		// which is not a string, so the key becomes 0.
		text->fReturnKey = ValueForName(kReturnKeys, L, lua_gettop(L));
	}
	return 0;
}

int LinuxTextObject::SetSelectionMethod(lua_State* L)
{
	if (LinuxTextObject* text = MethodReceiver(L))
	{
		text->SetSelection(ToClampedInt(L, 2), ToClampedInt(L, 3));
	}
	return 0;
}

int LinuxTextObject::GetSelectionMethod(lua_State* L)
{
	LinuxTextObject* text = MethodReceiver(L);
	if (!text)
	{
		return 0;
	}
	lua_pushinteger(L, text->fSelectionStart);
	lua_pushinteger(L, text->fSelectionEnd);
	return 2;
}

// Clamps both offsets to the text and keeps start <= end. With 5 characters, (2, 9) selects 2 to
// 5, (4, 2) puts the caret at 2, and (7, 9) puts it at 5.
void LinuxTextObject::SetSelection(int start, int end)
{
	const int n = int(fText.size());
	if (start > n)
	{
		fSelectionStart = fSelectionEnd = n;
	}
	else
	{
		const int e = std::max(std::min(end, n), 0);
		fSelectionEnd = e;
		fSelectionStart = std::min(std::max(start, 0), e);
	}
	fAnchor = fSelectionStart;
	Changed();
}

// The single path for edits that send an event. start must lie within 0 and the text length, or
// replace throws; the callers take it from the selection, which is kept in that range.
void LinuxTextObject::ReplaceRange(int start, int length, const std::u32string& replacement)
{
	// Copied before the change, because the event carries the text from before and after.
	const std::string oldText = ToUtf8(fText);
	fText.replace(size_t(start), size_t(length), replacement);
	fSelectionStart = fSelectionEnd = fAnchor = start + int(replacement.size());
	Changed();
	const std::string newCharacters = ToUtf8(replacement);
	const std::string text = ToUtf8(fText);
	// Positions in the event count from 1. Replacing "b" in "abc" with "XY" gives "aXYc", caret 3,
	// and an event with position 2 and length 1. Sent last, so a listener that reads the object
	// finds the new text and selection.
	DispatchEvent(UserInputEvent(start + 1, length, newCharacters.c_str(), oldText.c_str(), text.c_str()));
}

bool LinuxTextObject::ReplaceSelection(const std::string& utf8)
{
	const std::u32string replacement = FromUtf8(utf8);
	if (!fEditable || (IsField() && fNoEmoji && HasOtherSymbol(replacement)))
	{
		return false;
	}
	// Must follow the refusal test, so a refused edit leaves the placeholder standing. While that
	// shows, the selection is 0 to 0 and the insertion starts in an empty text.
	ResetTextView();
	ReplaceRange(fSelectionStart, fSelectionEnd - fSelectionStart, replacement);
	return true;
}

// Removes the selection or, without one, the code point before the caret. An "e" followed by a
// combining accent therefore takes two calls. At the start of the text nothing happens and no
// event is sent.
void LinuxTextObject::DeleteBackward()
{
	if (!fEditable || fShowingPlaceholder)
	{
		return;
	}
	if (fSelectionEnd > fSelectionStart)
	{
		ReplaceRange(fSelectionStart, fSelectionEnd - fSelectionStart, U"");
	}
	else if (fSelectionStart > 0)
	{
		ReplaceRange(fSelectionStart - 1, 1, U"");
	}
}

void LinuxTextObject::DeleteForward()
{
	if (!fEditable || fShowingPlaceholder)
	{
		return;
	}
	if (fSelectionEnd > fSelectionStart)
	{
		ReplaceRange(fSelectionStart, fSelectionEnd - fSelectionStart, U"");
	}
	else if (fSelectionEnd < int(fText.size()))
	{
		// Without a selection both ends are equal, so this is the character behind the caret.
		ReplaceRange(fSelectionEnd, 1, U"");
	}
}

void LinuxTextObject::MoveCaret(int count, bool extend)
{
	const int n = int(fText.size());
	// The moving end is the one that is not the anchor. With 2 to 5 selected and the anchor at 5
	// the caret is 2, and extending by -1 selects 1 to 5.
	int caret = fSelectionStart == fAnchor ? fSelectionEnd : fSelectionStart;
	if (!extend && fSelectionStart != fSelectionEnd)
	{
		// A plain move with a selection only collapses it to the side of the movement; the size of
		// count does not matter.
		caret = count < 0 ? fSelectionStart : fSelectionEnd;
	}
	else
	{
		caret = std::max(0, std::min(n, caret + count));
	}
	if (!extend)
	{
		fAnchor = caret;
	}
	fSelectionStart = std::min(fAnchor, caret);
	fSelectionEnd = std::max(fAnchor, caret);
	Changed();
}

void LinuxTextObject::MoveCaretToEnd(bool end, bool extend)
{
	// One step more than the length, so the sign is right even for an empty text. When extending,
	// or with nothing selected, MoveCaret's clamp stops the caret at the end or at 0.
	MoveCaret(end ? int(fText.size()) + 1 : -int(fText.size()) - 1, extend);
}

void LinuxTextObject::Return()
{
	if (IsField())
	{
		DispatchEvent(UserInputEvent(UserInputEvent::kSubmitted));
	}
	else
	{
		// This goes through ReplaceSelection, so a box that is not editable refuses the new line.
		ReplaceSelection("\n");
	}
}

void LinuxTextObject::DidBeginEditing()
{
	if (!IsField())
	{
		// Done before the event, so a listener already finds the placeholder gone. A field needs
		// no such step, as its placeholder depends on the text alone.
		ResetTextView();
	}
	DispatchEvent(UserInputEvent(UserInputEvent::kBegan));
}

void LinuxTextObject::DidEndEditing()
{
	if (!IsField())
	{
		// Brings the placeholder back if the box was left empty.
		UpdatePlaceholder();
	}
	DispatchEvent(UserInputEvent(UserInputEvent::kEnded));
}

} // namespace Vyr
