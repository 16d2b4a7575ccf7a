// Vyr::LinuxTextObject: the native text field (one line) and text box (many lines) of the
// Linux host: the text, selection, placeholder, font size and input settings that scripts
// read and write, and the editing operations the windowed host (or a test) feeds it, which
// become "userInput" events.
#pragma once

#include "linux/Native/Vyr_LinuxDisplayObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vyr
{

class PlatformFont;

class LinuxTextObject : public LinuxDisplayObject
{
public:
	enum Kind
	{
		kField,
		kBox,
	};

	LinuxTextObject(Vyr_Allocator* allocator, LinuxNativeViews& views, const Rect& bounds, Kind kind,
		float standardFontSize);
	~LinuxTextObject() override;

	const LuaProxyVTable& GetProxyVTable() const override;
	bool Initialize() override;
	int ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;

	Kind GetKind() const { return fKind; }
	bool IsField() const { return fKind == kField; }

	// The model as the host draws it.
	const std::u32string& GetText() const { return fText; }
	// What the view shows: the text, or the placeholder while that shows.
	std::string GetShownText() const;
	bool IsShowingPlaceholder() const;
	const std::string& GetPlaceholder() const { return fPlaceholder; }
	bool IsSecure() const { return fSecure; }
	bool IsEditable() const { return fEditable; }
	float GetPointSize() const { return fPointSize; }
	// The font's name; empty for the system font.
	std::string GetFontName() const;
	int GetAlignment() const { return fAlignment; }
	// Packed r | g << 8 | b << 16 | a << 24: the colour the text is drawn in now.
	uint32_t GetTextColor() const;
	int GetKeyboardType() const { return fKeyboardType; }
	int GetAutocapitalization() const { return fAutocapitalization; }
	int GetReturnKey() const { return fReturnKey; }
	int GetBorderStyle() const { return fBorderStyle; }
	void GetSelection(int& start, int& end) const
	{
		start = fSelectionStart;
		end = fSelectionEnd;
	}
	void SetSelection(int start, int end);

	// Editing, as the keyboard does it; each edit sends "userInput" "editing".
	// False when the edit was refused (not editable, or an emoji in a field that filters them).
	bool ReplaceSelection(const std::string& utf8);
	void DeleteBackward();
	void DeleteForward();
	// Moves the caret by count characters (negative: left); extend keeps the anchor.
	void MoveCaret(int count, bool extend);
	void MoveCaretToEnd(bool end, bool extend);
	// Return: a field reports "submitted", a box takes a new line.
	void Return();

	// Called by the views when the keyboard arrives or leaves.
	void DidBeginEditing();
	void DidEndEditing();

	static constexpr uint32_t kLabelColor = 0xff000000u;
	static constexpr uint32_t kPlaceholderColor = 0xffc4bcbcu;

private:
	int ReadKey(lua_State* L, const char* key) const;
	float ContentScaleX() const;
	float ScaleFactor() const;
	void SetFontSize(lua_State* L, int valueIndex);
	void UpdatePlaceholder();
	void ResetTextView();
	void ReplaceRange(int start, int length, const std::u32string& replacement);

	static int SetTextColorMethod(lua_State* L);
	static int SetReturnKeyMethod(lua_State* L);
	static int SetSelectionMethod(lua_State* L);
	static int GetSelectionMethod(lua_State* L);
	static LinuxTextObject* MethodReceiver(lua_State* L);

	Kind fKind;
	// Null for the system font.
	std::unique_ptr<PlatformFont> fFont;
	std::u32string fText;
	std::string fPlaceholder;
	bool fHasPlaceholder = false;
	bool fShowingPlaceholder = false;
	float fStandardFontSize;
	float fPointSize;
	bool fFontSizeScaled;
	bool fNoEmoji = false;
	bool fSecure = false;
	bool fEditable;
	int fAlignment = 0;
	int fKeyboardType = 0;
	int fAutocapitalization = 2;
	int fAutocorrection = 0;
	int fSpellChecking = 0;
	int fClearButtonMode = 0;
	int fReturnKey = 0;
	int fBorderStyle = 3;
	bool fHasUserColor = false;
	uint32_t fUserColor = kLabelColor;
	int fSelectionStart = 0;
	int fSelectionEnd = 0;
	// The end that stays while a selection is extended.
	int fAnchor = 0;
};

} // namespace Vyr
