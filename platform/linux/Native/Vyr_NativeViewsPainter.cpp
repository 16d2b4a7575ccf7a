// Each kind of view paints itself in its frame; the frame's rotation and scale are applied
// around its centre, as the view's transform is on a device.
#include "linux/Native/Vyr_NativeViewsPainter.h"

#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "linux/Native/Vyr_LinuxNativeObject.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Native/Vyr_LinuxTextObject.h"
#include "linux/Native/Vyr_LinuxWebPopup.h"
#include "linux/Native/Vyr_LinuxWebViewObject.h"
#include "linux/Web/Vyr_LinuxWebPage.h"
#include "linux/Video/Vyr_LinuxVideoObject.h"
#include "linux/Video/Vyr_LinuxVideoPlayer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>


#include <algorithm>
#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

// Red is in the lowest byte and alpha in the highest: 0x80ff0000 is blue at 128/255, and an object
// alpha of 0.5 brings that to about 0.25.
void SetColor(cairo_t* cr, uint32_t color, double alpha)
{
	cairo_set_source_rgba(cr, (color & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0, ((color >> 16) & 0xff) / 255.0,
		((color >> 24) & 0xff) / 255.0 * alpha);
}

// The RGBA picture drawn to fill the rectangle as the fill mode says.
void PaintPicture(cairo_t* cr, const std::vector<uint8_t>& rgba, int width, int height, double w, double h,
	int fillMode)
{
	if (rgba.empty() || width <= 0 || height <= 0)
	{
		return;
	}
	// RGB24 ignores the top byte, so the picture is drawn opaque whatever its alpha bytes hold.
	cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
	unsigned char* data = cairo_image_surface_get_data(image);
	// Cairo chooses the row length, so rows are found by stride rather than by width * 4.
	const int stride = cairo_image_surface_get_stride(image);
	cairo_surface_flush(image);
	for (int y = 0; y < height; ++y)
	{
		auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
		const uint8_t* in = rgba.data() + size_t(y) * size_t(width) * 4;
		for (int x = 0; x < width; ++x)
		{
			// Packs bytes into one native-endian word: 0x10, 0x20, 0x30 become 0xff102030.
			row[x] = 0xff000000u | uint32_t(in[x * 4]) << 16 | uint32_t(in[x * 4 + 1]) << 8 | in[x * 4 + 2];
		}
	}
	// Tells Cairo that the pixels were changed behind its back, as the flush before the loop told
	// it to finish its own drawing.
	cairo_surface_mark_dirty(image);
	// For a 200x100 picture in a 100x100 frame, sx is 0.5 and sy is 1. Letterbox takes 0.5 and
	// leaves bars above and below, zoom takes 1 and crops the sides, and other modes keep both
	// factors and stretch.
	double sx = w / width;
	double sy = h / height;
	if (fillMode == LinuxVideoObject::kLetterbox)
	{
		sx = sy = std::min(sx, sy);
	}
	else if (fillMode == LinuxVideoObject::kZoomEven)
	{
		sx = sy = std::max(sx, sy);
	}
	cairo_save(cr);
	cairo_rectangle(cr, -w / 2, -h / 2, w, h);
	cairo_clip(cr);
	// Black fills the whole frame first and remains visible as the bars of a letterboxed picture.
	cairo_set_source_rgb(cr, 0, 0, 0);
	cairo_paint(cr);
	cairo_scale(cr, sx, sy);
	cairo_set_source_surface(cr, image, -width / 2.0, -height / 2.0);
	cairo_paint(cr);
	cairo_restore(cr);
	cairo_surface_destroy(image);
}

double TextWidth(cairo_t* cr, const std::string& text)
{
	cairo_text_extents_t extents;
	cairo_text_extents(cr, text.c_str(), &extents);
	// The advance, unlike the inked width, counts trailing spaces, which the caret's position
	// needs.
	return extents.x_advance;
}

// The UTF-8 text of the first count characters.
std::string Prefix(const std::string& text, int count)
{
	size_t at = 0;
	for (int i = 0; i < count && at < text.size(); ++i)
	{
		++at;
		// Bytes of the form 10xxxxxx continue a character, so they are taken along with its first
		// byte: two characters of "aé" are three bytes. A count beyond the end gives the whole
		// text.
		while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
		{
			++at;
		}
	}
	return text.substr(0, at);
}

void PaintText(cairo_t* cr, const LinuxTextObject& text, double w, double h, float pixelsPerPoint, bool focused,
	double alpha)
{
	const LinuxNativeView& view = text.GetView();
	if (view.hasBackground)
	{
		cairo_rectangle(cr, -w / 2, -h / 2, w, h);
		cairo_set_source_rgba(cr, 1, 1, 1, alpha);
		// The path is preserved so that the border can be stroked along it.
		cairo_fill_preserve(cr);
		if (text.GetBorderStyle() != 0 || !text.IsField())
		{
			cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, alpha);
			cairo_set_line_width(cr, 1.0);
			cairo_stroke(cr);
		}
		else
		{
			// With no border to stroke, the preserved path has to be dropped, or it would become
			// part of the clip path below.
			cairo_new_path(cr);
		}
	}
	cairo_save(cr);
	cairo_rectangle(cr, -w / 2, -h / 2, w, h);
	cairo_clip(cr);
	const std::string face = text.GetFontName();
	cairo_select_font_face(cr, face.empty() ? "sans-serif" : face.c_str(), CAIRO_FONT_SLANT_NORMAL,
		CAIRO_FONT_WEIGHT_NORMAL);
	const double size = text.GetPointSize() * pixelsPerPoint;
	cairo_set_font_size(cr, size);
	cairo_font_extents_t font;
	cairo_font_extents(cr, &font);
	const double margin = 4.0 * pixelsPerPoint;
	const std::string shown = text.GetShownText();
	// Measured after the font and size are set, because Cairo measures text with the current font.
	const double width = TextWidth(cr, shown);
	double x = -w / 2 + margin;
	if (text.GetAlignment() == 1)
	{
		x = -width / 2;
	}
	else if (text.GetAlignment() == 2)
	{
		x = w / 2 - margin - width;
	}
	// A field centres its line: with an ascent of 12 and a descent of 4 the baseline is at 4 and
	// the line spans -8 to 8. A box starts its text one margin below the top.
	const double baseline = text.IsField() ? (font.ascent - font.descent) / 2 : -h / 2 + margin + font.ascent;
	int start = 0;
	int end = 0;
	text.GetSelection(start, end);
	// A placeholder is not the user's text, so neither a selection nor a caret is drawn over it.
	if (focused && !text.IsShowingPlaceholder())
	{
		// The selection counts characters, so its ends are placed by measuring the text in front
		// of them. Equal ends make a caret, at least one pixel wide.
		const double from = x + TextWidth(cr, Prefix(shown, start));
		const double to = x + TextWidth(cr, Prefix(shown, end));
		if (end > start)
		{
			cairo_rectangle(cr, from, baseline - font.ascent, to - from, font.ascent + font.descent);
			cairo_set_source_rgba(cr, 0.6, 0.8, 1.0, alpha);
			cairo_fill(cr);
		}
		else
		{
			cairo_rectangle(cr, from, baseline - font.ascent, std::max(1.0, pixelsPerPoint * 1.5),
				font.ascent + font.descent);
			cairo_set_source_rgba(cr, 0.0, 0.45, 1.0, alpha);
			cairo_fill(cr);
		}
	}
	SetColor(cr, text.GetTextColor(), alpha);
	cairo_move_to(cr, x, baseline);
	cairo_show_text(cr, shown.c_str());
	cairo_restore(cr);
}

void PaintPanel(cairo_t* cr, double w, double h, const char* label, double alpha)
{
	cairo_rectangle(cr, -w / 2, -h / 2, w, h);
	cairo_set_source_rgba(cr, 0.93, 0.93, 0.93, alpha);
	cairo_fill(cr);
	cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
	cairo_set_font_size(cr, 12);
	cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, alpha);
	cairo_move_to(cr, -w / 2 + 6, -h / 2 + 18);
	cairo_show_text(cr, label);
}

// The page's last picture in its frame (at its own size, from the top left), over white
// when it has a background; while loading, a grey veil with a spinner's ring over it. All of
// it is one group, so that the object's alpha applies to the whole.
void PaintPage(cairo_t* cr, const LinuxWebPage* page, double w, double h, bool hasBackground, bool loading,
	double alpha)
{
	cairo_save(cr);
	cairo_rectangle(cr, -w / 2, -h / 2, w, h);
	cairo_clip(cr);
	// Drawing goes to a temporary surface until the group is popped, and alpha is applied once
	// there; otherwise the white, the page and the veil would show through one another.
	cairo_push_group(cr);
	if (hasBackground)
	{
		cairo_set_source_rgb(cr, 1, 1, 1);
		cairo_paint(cr);
	}
	if (page && !page->GetPixels().empty())
	{
		// The page's pixels are Cairo's own ARGB32.
		cairo_surface_t* image = cairo_image_surface_create_for_data(
			reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(page->GetPixels().data())), CAIRO_FORMAT_ARGB32,
			page->GetFrameWidth(), page->GetFrameHeight(), page->GetFrameWidth() * 4);
		// The image borrows the page's pixels instead of copying them, with rows packed at 4 bytes
		// a pixel, and it is painted before this call returns.
		cairo_set_source_surface(cr, image, -w / 2, -h / 2);
		cairo_paint(cr);
		cairo_surface_destroy(image);
	}
	if (loading)
	{
		cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.5);
		cairo_paint(cr);
		// The ring shrinks with small pages: a 40x100 frame gives a radius of 10 and a line of
		// 2.5, while large frames stop at 18 and 4.5.
		const double radius = std::min(18.0, std::min(w, h) / 4);
		cairo_set_line_width(cr, std::max(2.0, radius / 4));
		cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
		// 4.7 radians is about three quarters of a circle, which leaves the gap of a spinner.
		cairo_arc(cr, 0, 0, radius, 0, 4.7);
		cairo_stroke(cr);
	}
	cairo_pop_group_to_source(cr);
	cairo_paint_with_alpha(cr, alpha);
	cairo_restore(cr);
}

// The plug-in paints with a context of its own, so that a state it leaves behind (or an error)
// stays there, into a group, so that the object's alpha applies to all of it.
void PaintPlugin(cairo_t* cr, const LinuxNativeObject& object, double w, double h, double alpha)
{
	// This clip is not undone here; the save and restore around each view in Paint remove it.
	cairo_rectangle(cr, -w / 2, -h / 2, w, h);
	cairo_clip(cr);
	if (object.GetView().hasBackground)
	{
		cairo_set_source_rgba(cr, 1, 1, 1, alpha);
		cairo_paint(cr);
	}
	cairo_push_group(cr);
	cairo_t* own = cairo_create(cairo_get_group_target(cr));
	cairo_matrix_t matrix;
	cairo_get_matrix(cr, &matrix);
	// A new context starts with neither matrix nor clip from cr, so both are set again to make the
	// plug-in's drawing land in the view's frame.
	cairo_set_matrix(own, &matrix);
	cairo_rectangle(own, -w / 2, -h / 2, w, h);
	cairo_clip(own);
	// Moves the origin from the frame's centre to its top left, so that the plug-in draws from 0,
	// 0 to w, h.
	cairo_translate(own, -w / 2, -h / 2);
	object.Paint(own, w, h);
	cairo_destroy(own);
	cairo_pop_group_to_source(cr);
	cairo_paint_with_alpha(cr, alpha);
}

} // namespace

void NativeViewsPainter::ReleaseFontCaches()
{
	// Cairo goes first: its cached fonts hold Fontconfig objects, which must be released before
	// FcFini shuts the library down.
	cairo_debug_reset_static_data();
	FcFini();
}

// Draws the views in list order, then the open popup, then the presented video, so that later ones
// cover earlier ones. The result says whether there was anything to draw; when a valid size gives
// false, pixels is a fully transparent picture.
bool NativeViewsPainter::Paint(const LinuxNativeViews& views, const LinuxVideoPlayer* player, int width, int height,
	std::vector<uint8_t>& pixels)
{
	pixels.assign(size_t(width) * size_t(height) * 4, 0);
	if (width <= 0 || height <= 0)
	{
		return false;
	}
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_t* cr = cairo_create(surface);
	bool painted = false;
	for (const LinuxDisplayObject* object : views.GetViews())
	{
		const LinuxNativeView& view = object->GetView();
		// Views that cannot be seen are passed over before painted is set, so they alone do not
		// make the overlay count as painted.
		if (view.hidden || view.alpha <= 0.0f || view.width <= 0.0f || view.height <= 0.0f)
		{
			continue;
		}
		painted = true;
		cairo_save(cr);
		cairo_matrix_t transform;
		// Puts the origin at the view's centre, which is why the painters draw from -w / 2 to w /
		// 2: with no rotation or scale, a view 40 wide centred at 100 covers 80 to 120.
		cairo_matrix_init(&transform, view.a, view.b, view.c, view.d, view.centerX, view.centerY);
		cairo_transform(cr, &transform);
		const LuaProxyVTable& table = object->GetProxyVTable();
		const double alpha = std::min(1.0f, view.alpha);
		// The address of the proxy table tells the kind of object and is what the casts below rely
		// on, so a class must return the table that its branch expects.
		if (&table == &LuaNativeObjectProxyVTable::TextField() || &table == &LuaNativeObjectProxyVTable::TextBox())
		{
			const auto& text = static_cast<const LinuxTextObject&>(*object);
			PaintText(cr, text, view.width, view.height, views.GetContentScaleFactor(), views.GetFocus() == &text,
				alpha);
		}
		else if (&table == &LuaNativeObjectProxyVTable::Video())
		{
			const auto& video = static_cast<const LinuxVideoObject&>(*object);
			PaintPicture(cr, video.GetFrame(), video.GetFrameWidth(), video.GetFrameHeight(), view.width,
				view.height, video.GetFillMode());
		}
		else if (&table == &LuaNativeObjectProxyVTable::WebView())
		{
			const auto& web = static_cast<const LinuxWebViewObject&>(*object);
			PaintPage(cr, web.GetPage(), view.width, view.height, view.hasBackground, web.IsShowingActivity(), alpha);
		}
		else if (&table == &LuaNativeObjectProxyVTable::PluginView())
		{
			PaintPlugin(cr, static_cast<const LinuxNativeObject&>(*object), view.width, view.height, alpha);
		}
		else
		{
			// An object with any other table gets a plain labelled panel in place of its content.
			PaintPanel(cr, view.width, view.height, "map", alpha);
		}
		cairo_restore(cr);
	}
	const LinuxWebPopup* popup = views.GetPopup();
	if (popup && popup->IsOpen())
	{
		const Rect& r = popup->GetScreenRect();
		// A rectangle without area is skipped, as nothing of the popup would be visible.
		if (r.xMax > r.xMin && r.yMax > r.yMin)
		{
			painted = true;
			cairo_save(cr);
			// PaintPage draws around the origin, so the origin moves to the middle of the popup:
			// edges at 100 and 300 give 200.
			cairo_translate(cr, (r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2);
			PaintPage(cr, popup->GetPage(), r.xMax - r.xMin, r.yMax - r.yMin, popup->HasBackground(),
				popup->IsLoading(), 1.0);
			cairo_restore(cr);
		}
	}
	if (player && player->IsPresented())
	{
		painted = true;
		cairo_save(cr);
		cairo_translate(cr, width / 2.0, height / 2.0);
		// The frame is the whole overlay, and the black behind a letterboxed video covers what was
		// drawn before it.
		PaintPicture(cr, player->GetFrame(), player->GetFrameWidth(), player->GetFrameHeight(), width, height,
			LinuxVideoObject::kLetterbox);
		cairo_restore(cr);
	}
	cairo_destroy(cr);
	// Pending drawing has to reach the surface before its memory is read directly.
	cairo_surface_flush(surface);
	// Cairo keeps native-endian ARGB; the overlay texture takes RGBA bytes.
	const unsigned char* data = cairo_image_surface_get_data(surface);
	const int stride = cairo_image_surface_get_stride(surface);
	for (int y = 0; y < height; ++y)
	{
		const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
		uint8_t* out = pixels.data() + size_t(y) * size_t(width) * 4;
		for (int x = 0; x < width; ++x)
		{
			const uint32_t p = row[x];
			// 0x80402010 is written as the bytes 0x40, 0x20, 0x10, 0x80. Cairo's colours are
			// already multiplied by alpha and stay so, which the overlay's blending has to take
			// into account.
			out[x * 4] = uint8_t(p >> 16);
			out[x * 4 + 1] = uint8_t(p >> 8);
			out[x * 4 + 2] = uint8_t(p);
			out[x * 4 + 3] = uint8_t(p >> 24);
		}
	}
	cairo_surface_destroy(surface);
	return painted;
}

} // namespace Vyr
