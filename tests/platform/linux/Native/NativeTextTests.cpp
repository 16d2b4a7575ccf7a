// Text fields and boxes of the Linux host: the key tables, the scaled font size, selection,
// placeholder, input types, editing into "userInput" events, and placement from the stage.
#include "NativeGame.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "linux/Native/Vyr_LinuxTextObject.h"

namespace
{

using VyrTest::Lines;
using VyrTest::NativeGame;

// What the scene does before drawing: transforms, culling, then each object's preparation.
void Place(NativeGame& game)
{
	// A field's new x, rotation or group offset reaches its native view through this pass, so
	// tests call Place before reading GetView() after such a change. Width is different: the
	// placement test below reads the new view width without calling Place again.
	Vyr::Display& display = game.game.runtime->GetDisplay();
	Vyr::Matrix identity;
	display.GetStage().UpdateTransform(identity);
	display.GetStage().Prepare(display);
}

// Gives null when no text object holds the keyboard, which is how a test sees that
// setKeyboardFocus(nil) took effect.
Vyr::LinuxTextObject* Focused(NativeGame& game)
{
	return game.game.platform.GetNativeViews().GetFocus();
}

TEST(NativeTextFieldTest, TypingGivesTheUserInputPhasesWithTextsAndPositions)
{
	// Writing field.text from Lua is not an edit: the expected events hold nothing for 'bc'. The
	// selection (0, 0) puts the caret before the 'b', so the first typed letter lands in front.
	NativeGame game("field = native.newTextField(100, 50, 200, 30)\n"
					"field:addEventListener('userInput', record)\n"
					"field.text = 'bc'\n"
					"field:setSelection(0, 0)\n");
	game.Run("native.setKeyboardFocus(field)");
	Vyr::LinuxTextObject* text = Focused(game);
	ASSERT_NE(nullptr, text);
	EXPECT_TRUE(text->ReplaceSelection("a"));
	// Removes the 'a' just typed. Event positions count from 1, so with the caret after that
	// letter the event says startPosition=1 and numDeleted=1.
	text->DeleteBackward();
	// The deletion left the caret at 0. Moving it behind "bc" puts it at 2, so the 'd' is reported
	// at position 3.
	text->MoveCaretToEnd(true, false);
	text->ReplaceSelection("d");
	// In a single-line field Return gives "submitted" and adds no character; in a box it inserts a
	// newline. The editing session goes on until the focus is cleared, which gives "ended".
	text->Return();
	game.Run("native.setKeyboardFocus(nil)");
	EXPECT_EQ(game.Events(), (Lines{
								 "userInput phase=began",
								 "userInput phase=editing startPosition=1 numDeleted=0 newCharacters=a oldText=bc text=abc",
								 "userInput phase=editing startPosition=1 numDeleted=1 newCharacters= oldText=abc text=bc",
								 "userInput phase=editing startPosition=3 numDeleted=0 newCharacters=d oldText=bc text=bcd",
								 "userInput phase=submitted",
								 "userInput phase=ended",
							 }));
	EXPECT_EQ(nullptr, Focused(game));
	EXPECT_EQ("bcd", game.Run("return field.text"));
}

TEST(NativeTextFieldTest, TheDeprecatedListenerArgumentWarnsAndListens)
{
	NativeGame game("field = native.newTextField(0, 0, 100, 30, record)\n");
	EXPECT_TRUE(game.Logged("The 'listener' argument to native.newTextField( left, top, width, height [, listener] ) "
							"is deprecated. Call the object method o:addEventListener( 'userInput', listener ) instead"));
	// No addEventListener call is made here, so the "began" event can reach record only through
	// the deprecated fifth argument.
	game.Run("native.setKeyboardFocus(field)");
	EXPECT_EQ(game.Events(), (Lines{"userInput phase=began"}));
}

TEST(NativeTextFieldTest, ScaledFontSizesFollowTheContentScaleAndTheWindowFactor)
{
	// 320 content units across 1280 pixels: a content scale of 0.25.
	NativeGame game("", 1280, 1920);
	game.game.platform.GetNativeViews().SetContentScaleFactor(2.0f);
	game.Run("field = native.newTextField(160, 240, 200, 30)");
	game.Run("field.isFontSizeScaled = true; field.size = 20");
	// The list holds base pointers and the newest view is last. The cast is unchecked, so it holds
	// only while the last view created is a text field or box.
	auto* field = static_cast<Vyr::LinuxTextObject*>(game.game.platform.GetNativeViews().GetViews().back());
	// 20 content units over the scale 0.25 are 80 pixels, and 80 over the window factor 2 are 40
	// points. Reading field.size undoes both steps and gives 20 again.
	EXPECT_FLOAT_EQ(40.0f, field->GetPointSize());
	EXPECT_EQ("20", game.Run("return field.size"));
	// Without scaling the size is taken as points directly, so neither the content scale nor the
	// window factor changes the 20.
	game.Run("field.isFontSizeScaled = false; field.size = 20");
	EXPECT_FLOAT_EQ(20.0f, field->GetPointSize());
	// 0 or no number: the standard size (17 points) over the factor.
	game.Run("field.size = 0");
	EXPECT_FLOAT_EQ(8.5f, field->GetPointSize());
	// The 30 is set first to show that a value that is no number resets the size to the standard
	// one and does not keep the previous size.
	game.Run("field.size = 30; field.size = 'big'");
	EXPECT_FLOAT_EQ(8.5f, field->GetPointSize());
	// The margin does follow the content scale: it reads 2, which is 8 times 0.25.
	EXPECT_EQ("0.25", game.Run("return field.margin / 8"));
}

TEST(NativeTextFieldTest, SelectionsClampToTheText)
{
	NativeGame game("field = native.newTextField(100, 50, 200, 30)\nfield.text = '0123456789'\n"
					"function selection() local s, e = field:getSelection() return s .. ',' .. e end\n");
	// Both ends are held within 0 and the text's length of 10, and a start beyond the end is
	// pulled back to it: (5, 2) becomes 2,2 and (4, -1) becomes 0,0. The last row passes a plain
	// table as the object, and the field's own selection stays as it was.
	const struct
	{
		const char* set;
		const char* expected;
	} kCases[] = {
		{"field:setSelection(5, 2)", "2,2"},
		{"field:setSelection(15, 20)", "10,10"},
		{"field:setSelection(-3, 4)", "0,4"},
		{"field:setSelection(3, 40)", "3,10"},
		{"field:setSelection(4, -1)", "0,0"},
		{"field.setSelection({}, 1, 2)", "0,0"},
	};
	for (const auto& c : kCases)
	{
		// Starts each row from the same selection, so a call that changes nothing reads 0,0 and
		// not the previous row's result.
		game.Run("field:setSelection(0, 0)");
		game.Run(c.set);
		EXPECT_EQ(c.expected, game.Run("return selection()")) << c.set;
	}
}

TEST(NativeTextFieldTest, InputTypesSetTheKeyboardAndNoEmojiStays)
{
	NativeGame game("field = native.newTextField(100, 50, 200, 30)\n");
	auto* field = static_cast<Vyr::LinuxTextObject*>(game.game.platform.GetNativeViews().GetViews().back());
	// The rows share one field and run in order. An unknown name comes right after a valid one,
	// which shows that it resets the type to "default" and does not leave the earlier type in
	// place. A number in place of a name gives the same defaults.
	const struct
	{
		const char* name;
		const char* readBack;
		int keyboard;
		int capitalization;
	} kCases[] = {
		{"'email'", "email", 7, 0},
		{"'number'", "number", 4, 2},
		{"'url'", "url", 3, 0},
		{"'UIKeyboardTypeWebSearch'", "UIKeyboardTypeWebSearch", 10, 0},
		{"'unknown'", "default", 0, 2},
		{"42", "default", 0, 2},
	};
	for (const auto& c : kCases)
	{
		game.Run(std::string("field.inputType = ") + c.name);
		EXPECT_EQ(c.readBack, game.Run("return field.inputType")) << c.name;
		EXPECT_EQ(c.keyboard, field->GetKeyboardType()) << c.name;
		EXPECT_EQ(c.capitalization, field->GetAutocapitalization()) << c.name;
	}
	// Once 'no-emoji' is set, a later input type does not replace it.
	game.Run("field.inputType = 'no-emoji'; field.inputType = 'number'");
	EXPECT_EQ("no-emoji", game.Run("return field.inputType"));
	game.Run("native.setKeyboardFocus(field)");
	// One emoji refuses the whole insertion. The "hi " before it is dropped too, which is why the
	// text is exactly "hi" after the next call.
	EXPECT_FALSE(field->ReplaceSelection("hi \xF0\x9F\x98\x80"));
	EXPECT_TRUE(field->ReplaceSelection("hi"));
	EXPECT_EQ("hi", game.Run("return field.text"));
}

TEST(NativeTextFieldTest, KeyTablesReadWhatWasWritten)
{
	NativeGame game("field = native.newTextField(100, 50, 200, 30)\n");
	// The writes build up on one field, so the order of rows matters: text = {} still reads 12
	// from the row before, while placeholder = {} clears the name and align = 'middle' falls back
	// from center to left. A row with an empty write just reads the current state.
	const struct
	{
		const char* write;
		const char* read;
		const char* expected;
	} kCases[] = {
		{"", "field.placeholder", "nil"},
		{"field.placeholder = 'Name'", "field.placeholder", "Name"},
		{"field.placeholder = {}", "field.placeholder", "nil"},
		{"field.align = 'center'", "field.align", "center"},
		{"field.align = 'middle'", "field.align", "left"},
		{"field.isSecure = true", "field.isSecure", "true"},
		{"field.autocorrectionType = 'UITextAutocorrectionTypeNo'", "field.autocorrectionType",
			"UITextAutocorrectionTypeNo"},
		{"field.spellCheckingType = 3", "field.spellCheckingType", "UITextSpellCheckingTypeDefault"},
		{"field.clearButtonMode = 'UITextClearButtonModeAlways'", "field.clearButtonMode",
			"UITextClearButtonModeAlways"},
		{"field.text = 12", "field.text", "12"},
		{"field.text = {}", "field.text", "12"},
		{"field.isFontSizeScaled = 1", "field.isFontSizeScaled", "true"},
		{"field.hasBackground = false", "field.hasBackground", "false"},
		{"field.isVisible = false", "field.isVisible", "false"},
		{"field.alpha = 0.5", "field.alpha", "0.5"},
		{"", "field.someUnknownKey", "nil"},
		{"", "type(field.getNativeProperty)", "function"},
		{"", "type(field.setSelection)", "function"},
		{"", "field.x", "100"},
	};
	for (const auto& c : kCases)
	{
		game.Run(c.write);
		EXPECT_EQ(c.expected, game.Run(std::string("return ") + c.read)) << c.write << " / " << c.read;
	}
	auto* field = static_cast<Vyr::LinuxTextObject*>(game.game.platform.GetNativeViews().GetViews().back());
	// The table's hasBackground = false is still in force, so the checks here see the native side
	// of that write.
	EXPECT_EQ(0, field->GetBorderStyle());
	EXPECT_FALSE(field->GetView().hasBackground);
}

TEST(NativeTextFieldTest, NativePropertiesTheViewDoesNotKnowWarn)
{
	NativeGame game("field = native.newTextField(100, 50, 200, 30)\n");
	EXPECT_EQ("nil", game.Run("return field:getNativeProperty('spin')"));
	EXPECT_TRUE(game.Logged("WARNING: [object.getNativeProperty()] The native object does not support the key (spin) "
							"on this platform."));
	// An unknown key is no Lua error: the setter returns false, the getter nil, and both log a
	// warning. A call without a key gets a warning of its own.
	EXPECT_EQ("false", game.Run("return field:setNativeProperty('spin', 1)"));
	EXPECT_TRUE(game.Logged("[object.setNativeProperty()] The native object does not support the key (spin)"));
	EXPECT_EQ("nil", game.Run("return field:getNativeProperty()"));
	EXPECT_TRUE(game.Logged("WARNING: [object.getNativeProperty()] Key parameter is mandatory"));
	// A closure kept after its object is gone finds nothing.
	EXPECT_EQ("nil", game.Run("local get = field.getNativeProperty; field:removeSelf(); field = nil; "
							  "collectgarbage(); return get('spin')"));
}

TEST(NativeTextBoxTest, ThePlaceholderShowsWhileEmptyAndGoesOnFocus)
{
	NativeGame game("box = native.newTextBox(100, 100, 200, 100)\nbox:addEventListener('userInput', record)\n"
					"box.placeholder = 'Notes'\n");
	auto* box = static_cast<Vyr::LinuxTextObject*>(game.game.platform.GetNativeViews().GetViews().back());
	// The placeholder is display state alone: GetShownText() gives "Notes" while box.text stays
	// empty, so a game never reads the hint as the user's input.
	EXPECT_TRUE(box->IsShowingPlaceholder());
	EXPECT_EQ("Notes", box->GetShownText());
	EXPECT_EQ(Vyr::LinuxTextObject::kPlaceholderColor, box->GetTextColor());
	EXPECT_EQ("", game.Run("return box.text"));
	EXPECT_EQ("false", game.Run("return box.isEditable"));
	// A new box is not editable, so typing is refused until isEditable is set.
	EXPECT_FALSE(box->ReplaceSelection("x"));
	game.Run("box.isEditable = true; native.setKeyboardFocus(box)");
	EXPECT_FALSE(box->IsShowingPlaceholder());
	EXPECT_EQ(Vyr::LinuxTextObject::kLabelColor, box->GetTextColor());
	box->ReplaceSelection("a");
	box->Return();
	game.Run("native.setKeyboardFocus(nil)");
	EXPECT_EQ("a\n", game.Run("return box.text"));
	// The focus is gone, but the box now holds "a\n", and the placeholder returns only for an
	// empty text.
	EXPECT_FALSE(box->IsShowingPlaceholder());
	game.Run("box.text = ''; native.setKeyboardFocus(box); native.setKeyboardFocus(nil)");
	EXPECT_TRUE(box->IsShowingPlaceholder());
	EXPECT_EQ(game.Events(),
		(Lines{"userInput phase=began", "userInput phase=editing startPosition=1 numDeleted=0 newCharacters=a oldText= text=a",
			"userInput phase=editing startPosition=2 numDeleted=0 newCharacters=\n oldText=a text=a\n",
			"userInput phase=ended", "userInput phase=began", "userInput phase=ended"}));
	// A colour set while the placeholder shows is kept but not yet used. It appears when editing
	// begins and the placeholder goes, here as opaque red.
	game.Run("box:setTextColor(1, 0, 0)");
	EXPECT_EQ(Vyr::LinuxTextObject::kPlaceholderColor, box->GetTextColor());
	box->DidBeginEditing();
	EXPECT_EQ(0xff0000ffu, box->GetTextColor());
}

TEST(NativeTextBoxTest, SizesThatAreNotAboveZero)
{
	NativeGame game;
	// Drops what start-up logged, so the empty log below proves that the refused field gave no
	// warning.
	game.ClearLog();
	EXPECT_EQ("nil", game.Run("return native.newTextField(0, 0, 0, 10)"));
	EXPECT_TRUE(game.Log().empty());
	// A field or video with a size of zero quietly gives nil, but a box raises an error whose text
	// Run returns. The message names the width, the height or both, whichever is not above zero.
	EXPECT_NE(std::string::npos,
		game.Run("return native.newTextBox(0, 0, 0, 10)").find("native.newTextBox() requires width greater than zero"));
	EXPECT_NE(std::string::npos,
		game.Run("return native.newTextBox(0, 0, 5, -1)").find("native.newTextBox() requires height greater than zero"));
	EXPECT_NE(std::string::npos, game.Run("return native.newTextBox(0, 0, 0, 0)").find("native.newTextBox() requires width and height greater than zero"));
	EXPECT_EQ("nil", game.Run("return native.newVideo(0, 0, 10, 0)"));
}

TEST(NativeViewPlacementTest, TheViewFollowsTheStageAndHidesOffScreen)
{
	// 320 x 480 content in a 640 x 960 window: two pixels per content unit.
	NativeGame game("field = native.newTextField(100, 50, 200, 30)\n", 640, 960);
	// A raw pointer to a view the runtime owns. It must not be used once the field is removed at
	// the end of the test.
	auto* field = game.game.platform.GetNativeViews().GetViews().back();
	Place(game);
	EXPECT_FLOAT_EQ(200.0f, field->GetView().centerX);
	EXPECT_FLOAT_EQ(100.0f, field->GetView().centerY);
	EXPECT_FLOAT_EQ(400.0f, field->GetView().width);
	EXPECT_FLOAT_EQ(60.0f, field->GetView().height);
	// The group's offset adds to the field's own x: (100 + 20) times 2 is 240. A turn of 90
	// degrees makes the matrix terms a = cos 90 = 0 and b = sin 90 = 1, compared with a tolerance
	// because of rounding.
	game.Run("local group = display.newGroup(); group:insert(field); group.x = 20; field.rotation = 90");
	Place(game);
	EXPECT_FLOAT_EQ(240.0f, field->GetView().centerX);
	EXPECT_NEAR(0.0f, field->GetView().a, 1e-6f);
	EXPECT_NEAR(1.0f, field->GetView().b, 1e-6f);
	game.Run("field.rotation = 0; field.x = 2000");
	Place(game);
	EXPECT_TRUE(field->GetView().hidden);
	game.Run("field.x = 100");
	Place(game);
	EXPECT_FALSE(field->GetView().hidden);
	// A width write resizes the view at once, with no Place in between: 100 units become 200
	// pixels.
	game.Run("field.width = 100");
	EXPECT_FLOAT_EQ(200.0f, field->GetView().width);
	EXPECT_EQ("100", game.Run("return field.width"));
	// Removal takes several steps: the object leaves the stage, Lua drops its last reference, and
	// the orphans are collected. After that the view is gone from the host's list.
	game.Run("field:removeSelf(); field = nil; collectgarbage(); display._collectOrphans()");
	Place(game);
	EXPECT_TRUE(game.game.platform.GetNativeViews().GetViews().empty());
}

} // namespace

namespace
{

TEST(NativeTextFieldTest, FontsComeFromNativeFontObjects)
{
	VyrTest::NativeGame game("field = native.newTextField(100, 50, 200, 30)\nfield.isFontSizeScaled = false\n");
	auto* field = static_cast<Vyr::LinuxTextObject*>(game.game.platform.GetNativeViews().GetViews().back());
	game.Run("field.font = native.newFont(native.systemFontBold, 30)");
	EXPECT_FLOAT_EQ(30.0f, field->GetPointSize());
	EXPECT_FALSE(field->GetFontName().empty());
	EXPECT_EQ("30", game.Run("return field.size"));
	EXPECT_EQ("userdata", game.Run("return type(field.font)"));
	// Neither a string nor a table is a font object, so both writes are ignored and the 30 points
	// stay.
	game.Run("field.font = 'not a font'; field.font = {}");
	EXPECT_FLOAT_EQ(30.0f, field->GetPointSize());
	// A font of size 0 takes the standard 17 points. They are not halved here, because this test
	// sets no window factor of 2.
	game.Run("field.font = native.newFont(native.systemFont, 0)");
	EXPECT_FLOAT_EQ(17.0f, field->GetPointSize());
}

} // namespace
