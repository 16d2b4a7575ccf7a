// orvane-widget-sheets: draws the widget library's five theme sheets at build time and writes, for each theme,
// the sheet image at 1x and 2x ("<theme>.png", "<theme>@2x.png"), its frame-table module ("<theme>_sheet.lua")
// and its theme module ("<theme>.lua"). The frames are laid out once in points; both images come from the same
// drawing, so the 2x image is sharp rather than scaled up.
//
// The file is organised as: the theme styles (colours, radii, sizes), the shapes each frame kind draws, the
// frame list of a theme, the packing and edge extrusion of the sheet, and the two Lua writers.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Vyr_Version.h"

namespace
{

// Channels and alpha run from 0 to 1, and the channels are not premultiplied, which is the form
// cairo_set_source_rgba takes.
struct Colour
{
	double r, g, b, a = 1;
};

// t = 0 gives x and t = 1 gives y. Alpha is blended too, so mixing a translucent colour with
// opaque black also makes it denser: alpha 0.14 at t = 0.25 becomes 0.355.
Colour Mix(const Colour& x, const Colour& y, double t)
{
	return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Everything that tells one theme from another.
struct Style
{
	// Forms the names of the four output files and is quoted inside the Lua modules. Styles()
	// fills this struct by position, so moving or inserting a field means changing all its entries
	// in step.
	const char* name;
	bool glossy; // gradients and a soft shine; flat otherwise
	Colour accent;
	Colour face, faceOver, border, borderOver;
	Colour label, labelOver;
	Colour track, switchOn, knob, knobBorder;
	Colour field, fieldBorder, glyph;
	Colour bar, barLine, tabSelected, tabLabel, tabLabelOver;
	Colour pickerBackground, pickerBand, pickerText, pickerTextSelected;
	Colour row, rowOver, line, category, scrollBar;
	double radius; // button corners
	double buttonWidth, buttonHeight;
	int fontSize;
	bool alphaFade, emboss;
};

// Takes channels as 0 to 255 but alpha as 0 to 1, so Rgb(0, 0, 0, 0.12) is a 12 percent black.
Colour Rgb(int r, int g, int b, double a = 1)
{
	return {r / 255.0, g / 255.0, b / 255.0, a};
}

// The list is built on the first call and lives until the program ends. The drawing closures made
// by FramesOf keep references to its elements, so it must not become a temporary copy.
const std::vector<Style>& Styles()
{
	static const std::vector<Style> styles = {
		// The flat white look, blue tint: the default theme.
		{"widget_theme_ios7", false, Rgb(0, 122, 255), Rgb(255, 255, 255), Rgb(220, 234, 255), Rgb(0, 122, 255),
			Rgb(0, 100, 220), Rgb(0, 122, 255), Rgb(0, 84, 190), Rgb(229, 229, 234), Rgb(52, 199, 89),
			Rgb(255, 255, 255), Rgb(0, 0, 0, 0.12), Rgb(142, 142, 147, 0.14), Rgb(0, 0, 0, 0), Rgb(142, 142, 147),
			Rgb(248, 248, 250), Rgb(0, 0, 0, 0.18), Rgb(0, 122, 255, 0.10), Rgb(146, 146, 150), Rgb(0, 122, 255),
			Rgb(255, 255, 255), Rgb(0, 0, 0, 0.04), Rgb(160, 160, 165), Rgb(0, 0, 0), Rgb(255, 255, 255),
			Rgb(217, 217, 222), Rgb(200, 199, 204), Rgb(240, 240, 245), Rgb(0, 0, 0, 0.45), 8, 180, 50, 17, false,
			false},
		// The older, glossy look: raised light buttons, a deeper blue.
		{"widget_theme_ios", true, Rgb(38, 104, 214), Rgb(252, 252, 253), Rgb(74, 132, 230), Rgb(150, 156, 166),
			Rgb(34, 84, 170), Rgb(36, 52, 82), Rgb(255, 255, 255), Rgb(205, 208, 214), Rgb(38, 104, 214),
			Rgb(250, 250, 250), Rgb(0, 0, 0, 0.30), Rgb(255, 255, 255), Rgb(120, 126, 136), Rgb(110, 116, 126),
			Rgb(72, 78, 92), Rgb(30, 34, 44), Rgb(255, 255, 255, 0.16), Rgb(170, 176, 186), Rgb(255, 255, 255),
			Rgb(236, 238, 242), Rgb(160, 180, 230, 0.35), Rgb(120, 124, 132), Rgb(20, 24, 36), Rgb(255, 255, 255),
			Rgb(38, 104, 214), Rgb(214, 216, 222), Rgb(172, 180, 196), Rgb(0, 0, 0, 0.45), 10, 180, 50, 18, true,
			true},
		// The older phone look of the other platform: dark grey, orange highlights.
		{"widget_theme_android", true, Rgb(255, 152, 0), Rgb(228, 228, 228), Rgb(255, 176, 40), Rgb(140, 140, 140),
			Rgb(200, 110, 0), Rgb(30, 30, 30), Rgb(30, 30, 30), Rgb(90, 90, 90), Rgb(255, 152, 0), Rgb(236, 236, 236),
			Rgb(0, 0, 0, 0.35), Rgb(250, 250, 250), Rgb(120, 120, 120), Rgb(110, 110, 110), Rgb(40, 40, 40),
			Rgb(0, 0, 0), Rgb(255, 152, 0, 0.22), Rgb(190, 190, 190), Rgb(255, 176, 40), Rgb(32, 32, 32),
			Rgb(255, 152, 0, 0.22), Rgb(170, 170, 170), Rgb(255, 255, 255), Rgb(28, 28, 28), Rgb(255, 176, 40),
			Rgb(58, 58, 58), Rgb(70, 70, 70), Rgb(255, 255, 255, 0.55), 6, 180, 50, 17, true, false},
		// Flat and square-cornered, light, cyan accent.
		{"widget_theme_android_holo_light", false, Rgb(51, 181, 229), Rgb(222, 222, 222), Rgb(51, 181, 229, 0.55),
			Rgb(200, 200, 200), Rgb(51, 181, 229), Rgb(34, 34, 34), Rgb(0, 0, 0), Rgb(190, 190, 190),
			Rgb(51, 181, 229), Rgb(250, 250, 250), Rgb(0, 0, 0, 0.25), Rgb(255, 255, 255), Rgb(51, 181, 229),
			Rgb(120, 120, 120), Rgb(244, 244, 244), Rgb(51, 181, 229), Rgb(51, 181, 229, 0.20), Rgb(110, 110, 110),
			Rgb(17, 141, 189), Rgb(248, 248, 248), Rgb(51, 181, 229, 0.14), Rgb(150, 150, 150), Rgb(34, 34, 34),
			Rgb(255, 255, 255), Rgb(51, 181, 229, 0.45), Rgb(220, 220, 220), Rgb(236, 236, 236), Rgb(0, 0, 0, 0.40), 2,
			180, 48, 17, false, false},
		// The same, dark.
		{"widget_theme_android_holo_dark", false, Rgb(51, 181, 229), Rgb(58, 58, 60), Rgb(51, 181, 229, 0.55),
			Rgb(80, 80, 82), Rgb(51, 181, 229), Rgb(236, 236, 236), Rgb(255, 255, 255), Rgb(90, 90, 92),
			Rgb(51, 181, 229), Rgb(210, 210, 212), Rgb(0, 0, 0, 0.40), Rgb(44, 44, 46), Rgb(51, 181, 229),
			Rgb(170, 170, 170), Rgb(30, 30, 32), Rgb(51, 181, 229), Rgb(51, 181, 229, 0.24), Rgb(150, 150, 150),
			Rgb(51, 181, 229), Rgb(34, 34, 36), Rgb(51, 181, 229, 0.18), Rgb(120, 120, 124), Rgb(240, 240, 240),
			Rgb(20, 20, 22), Rgb(51, 181, 229, 0.45), Rgb(62, 62, 64), Rgb(48, 48, 50), Rgb(255, 255, 255, 0.45), 2,
			180, 48, 17, false, false},
	};
	return styles;
}

// Shapes -----------------------------------------------------------------------------------------------------------

void Source(cairo_t* cr, const Colour& c)
{
	cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Adds a path and paints nothing; the caller fills, strokes or clips it. The arcs run from the top
// right corner round to the top left, and cairo joins them with straight sides.
void RoundedBox(cairo_t* cr, double x, double y, double w, double h, double r)
{
	// Half the shorter side is the largest radius that fits; at that limit the ends become
	// semicircles, as for a bar 20 by 4 with radius 2.
	r = std::min(r, std::min(w, h) / 2);
	// Starts afresh, so that no line is drawn from an earlier current point to the first arc.
	cairo_new_sub_path(cr);
	cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
	cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
	cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
	cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
	cairo_close_path(cr);
}

// A face filled flat or, for glossy themes, with a light top and a darker foot.
void Face(cairo_t* cr, const Style& s, const Colour& c, double y, double h)
{
	if (!s.glossy)
	{
		Source(cr, c);
		return;
	}
	// The gradient covers y to y + h in the drawing's coordinates, whatever the current path is,
	// so callers pass the extent of the shape they are about to fill. Only the source is set here.
	cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
	// The plain colour sits at half height. A grey of 228 runs from about 237 at the top to about
	// 201 at the foot.
	const Colour top = Mix(c, Rgb(255, 255, 255), 0.35), foot = Mix(c, Rgb(0, 0, 0), 0.12);
	cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
	cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, c.a);
	cairo_pattern_add_color_stop_rgba(p, 1, foot.r, foot.g, foot.b, foot.a);
	cairo_set_source(cr, p);
	// The context holds its own reference to the pattern, so this one can be dropped before the
	// fill.
	cairo_pattern_destroy(p);
}

void Button(cairo_t* cr, const Style& s, double w, double h, bool over)
{
	// Leaves room for the outer half of the outline: the widest stroke, 1.25, reaches 0.625 beyond
	// the path. Glossy faces are also one point shorter, to make room for the line beneath them.
	const double inset = 0.75;
	RoundedBox(cr, inset, inset, w - 2 * inset, h - 2 * inset - (s.glossy ? 1 : 0), s.radius);
	Face(cr, s, over ? s.faceOver : s.face, 0, h);
	// Keeps the path, so the stroke below follows the same outline.
	cairo_fill_preserve(cr);
	cairo_set_line_width(cr, s.glossy ? 1.25 : 1);
	Source(cr, over ? s.borderOver : s.border);
	cairo_stroke(cr);
	if (s.glossy)
	{
		// A soft drop line under the face.
		RoundedBox(cr, inset + 1, h - inset - 2, w - 2 * inset - 2, 1.5, 0.75);
		Source(cr, Rgb(0, 0, 0, 0.12));
		cairo_fill(cr);
	}
}

// Strokes with the line width, caps and colour the caller has set. The three points are fractions
// of size around the centre: a short stroke down, then a long one up to the right.
void Check(cairo_t* cr, double cx, double cy, double size)
{
	cairo_move_to(cr, cx - size * 0.42, cy + size * 0.02);
	cairo_line_to(cr, cx - size * 0.12, cy + size * 0.30);
	cairo_line_to(cr, cx + size * 0.44, cy - size * 0.32);
	cairo_stroke(cr);
}

void CheckBox(cairo_t* cr, const Style& s, double size, bool on)
{
	cairo_set_line_width(cr, 1.5);
	// A theme with button corners over 4 gets 6-point corners here, the square-cornered ones 2. At
	// size 33 the box runs from 3.5 to 29.5.
	RoundedBox(cr, 3.5, 3.5, size - 7, size - 7, s.radius > 4 ? 6 : 2);
	if (on)
	{
		Face(cr, s, s.accent, 3, size - 6);
		cairo_fill(cr);
		cairo_set_line_width(cr, 2.5);
		cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
		cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
		Source(cr, Rgb(255, 255, 255));
		Check(cr, size / 2, size / 2, size * 0.5);
		return;
	}
	Source(cr, s.face);
	cairo_fill_preserve(cr);
	// Darkens the track colour by a quarter for the outline; a style with a fully transparent
	// track would use its button border instead.
	Source(cr, s.track.a > 0 ? Mix(s.track, Rgb(0, 0, 0), 0.25) : s.border);
	cairo_stroke(cr);
}

void Radio(cairo_t* cr, const Style& s, double size, bool on)
{
	const double c = size / 2;
	cairo_set_line_width(cr, 1.5);
	cairo_arc(cr, c, c, c - 4, 0, 2 * M_PI);
	Source(cr, s.face);
	cairo_fill_preserve(cr);
	Source(cr, on ? s.accent : Mix(s.track, Rgb(0, 0, 0), 0.25));
	cairo_stroke(cr);
	if (on)
	{
		// At size 33 the ring has radius 12.5 and the dot 7.5. The dot spans 9 to 24, which is the
		// range given to Face so that its gradient fits.
		cairo_arc(cr, c, c, c - 9, 0, 2 * M_PI);
		Face(cr, s, s.accent, 9, size - 18);
		cairo_fill(cr);
	}
}

// A round knob with a soft shadow beneath it.
void Knob(cairo_t* cr, const Style& s, double cx, double cy, double r, bool over)
{
	// Three 5 percent discs, each half a point smaller than the one before, add up to about 14
	// percent near the knob and fade outwards. They reach 2.5 points below the knob: with radius
	// 13 centred at 15.5 that is exactly 31, the height of the switch handle's frame.
	for (int k = 3; k >= 1; --k)
	{
		cairo_arc(cr, cx, cy + 1, r + k * 0.5, 0, 2 * M_PI);
		Source(cr, Rgb(0, 0, 0, 0.05));
		cairo_fill(cr);
	}
	cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
	// Moving 15 percent towards mid grey darkens the light knobs a little while they are held.
	Face(cr, s, over ? Mix(s.knob, Rgb(128, 128, 128), 0.15) : s.knob, cy - r, 2 * r);
	cairo_fill_preserve(cr);
	cairo_set_line_width(cr, 0.75);
	Source(cr, s.knobBorder);
	cairo_stroke(cr);
}

void Track(cairo_t* cr, const Style& s, double w, double h, const Colour& fill, bool outline)
{
	// The radius is half the box's height, giving a pill: a 51 by 31 frame holds a box 49 by 29
	// with ends of radius 14.5.
	RoundedBox(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
	Face(cr, s, fill, 1, h - 2);
	cairo_fill_preserve(cr);
	cairo_set_line_width(cr, 1);
	// With outline the edge comes from the theme's track colour, so a track filled with the face
	// colour still shows; otherwise it is a darker shade of the fill.
	Source(cr, outline ? Mix(s.track, Rgb(0, 0, 0), 0.12) : Mix(fill, Rgb(0, 0, 0), 0.1));
	cairo_stroke(cr);
}

// The piece at pieceX of a bar barW long and t thick, centred across a frame of height h.
void BarPiece(cairo_t* cr, const Style& s, double pieceX, double h, double barW, double t, const Colour& c)
{
	// Draws the whole bar shifted left and relies on the clip in DrawSheet to cut out the piece.
	// For a bar 20 long and pieces 5 wide, offset 0 shows the left end, 7 a straight part and 15
	// the right end.
	cairo_translate(cr, -pieceX, 0);
	RoundedBox(cr, 0, (h - t) / 2, barW, t, t / 2);
	Face(cr, s, c, (h - t) / 2, t);
	cairo_fill(cr);
}

void Minus(cairo_t* cr, double cx, double cy, double size)
{
	cairo_move_to(cr, cx - size / 2, cy);
	cairo_line_to(cr, cx + size / 2, cy);
	cairo_stroke(cr);
}

void Plus(cairo_t* cr, double cx, double cy, double size)
{
	Minus(cr, cx, cy, size);
	cairo_move_to(cr, cx, cy - size / 2);
	cairo_line_to(cr, cx, cy + size / 2);
	cairo_stroke(cr);
}

// The stepper: one outlined box split in two, "-" on the left, "+" on the right; pressed halves are tinted,
// an end that cannot step is greyed.
void Stepper(cairo_t* cr, const Style& s, double w, double h, int pressed, int disabled)
{
	// In pressed and disabled, 0 means the minus half, 1 the plus half and -1 neither.
	RoundedBox(cr, 0.75, 0.75, w - 1.5, h - 1.5, std::min(s.radius, 5.0));
	Face(cr, s, s.face, 0, h);
	cairo_fill_preserve(cr);
	cairo_set_line_width(cr, 1);
	Source(cr, s.border);
	cairo_stroke(cr);
	for (int side = 0; side < 2; ++side)
	{
		if (pressed == side)
		{
			// The clip keeps the tint inside the rounded corners; without the restore it would
			// also cut what is drawn afterwards.
			cairo_save(cr);
			RoundedBox(cr, 0.75, 0.75, w - 1.5, h - 1.5, std::min(s.radius, 5.0));
			cairo_clip(cr);
			cairo_rectangle(cr, side * w / 2, 0, w / 2, h);
			Source(cr, s.faceOver);
			cairo_fill(cr);
			cairo_restore(cr);
		}
		// The sign that cannot be used is 65 percent of the way from the border colour to the
		// face, so it nearly fades into the box.
		Source(cr, disabled == side ? Mix(s.border, s.face, 0.65) : s.label);
		cairo_set_line_width(cr, 1.75);
		// The signs sit at the centres of the halves, 23.5 and 70.5 in a box 94 wide.
		side == 0 ? Minus(cr, w / 4, h / 2, h * 0.42) : Plus(cr, 3 * w / 4, h / 2, h * 0.42);
	}
	// Drawn after the halves so that a tint does not cover the dividing line.
	cairo_move_to(cr, w / 2, 1);
	cairo_line_to(cr, w / 2, h - 1);
	cairo_set_line_width(cr, 1);
	Source(cr, s.border);
	cairo_stroke(cr);
}

void Spinner(cairo_t* cr, const Style& s, double size)
{
	const double c = size / 2;
	cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
	cairo_set_line_width(cr, size * 0.085);
	// Twelve spokes 30 degrees apart, clockwise from the top, with alpha rising from 0.18 to 1 on
	// the last. The theme module's deltaAngle of 30 turns the image by exactly one spoke, so a
	// step looks as if the bright end had moved on.
	for (int k = 0; k < 12; ++k)
	{
		const double angle = -M_PI / 2 + k * M_PI / 6;
		// A style whose glyph colour is fully transparent would draw its spinner in the accent
		// colour.
		Colour c0 = s.glyph.a > 0 ? s.glyph : s.accent;
		c0.a = 0.18 + 0.82 * k / 11.0;
		Source(cr, c0);
		// At size 40 the spokes run from 9.6 to 17.6 points from the centre; the round caps add
		// 1.7, which still stays inside the frame.
		cairo_move_to(cr, c + std::cos(angle) * size * 0.24, c + std::sin(angle) * size * 0.24);
		cairo_line_to(cr, c + std::cos(angle) * size * 0.44, c + std::sin(angle) * size * 0.44);
		cairo_stroke(cr);
	}
}

void Magnifier(cairo_t* cr, const Style& s, double size)
{
	cairo_set_line_width(cr, 1.6);
	cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
	Source(cr, s.glyph);
	cairo_arc(cr, size * 0.42, size * 0.42, size * 0.3, 0, 2 * M_PI);
	cairo_stroke(cr);
	// The handle begins where the lens ends: on the diagonal the ring's edge is at 0.42 + 0.3 *
	// 0.707, about 0.63 of the size.
	cairo_move_to(cr, size * 0.64, size * 0.64);
	cairo_line_to(cr, size * 0.92, size * 0.92);
	cairo_stroke(cr);
}

void Cancel(cairo_t* cr, const Style& s, double size)
{
	const double c = size / 2;
	cairo_arc(cr, c, c, c - 0.5, 0, 2 * M_PI);
	Source(cr, s.glyph);
	cairo_fill(cr);
	cairo_set_line_width(cr, 1.5);
	cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
	// The cross looks like a hole showing the field behind it. A field that is mostly transparent,
	// such as the first theme's at alpha 0.14, would hardly show on the disc, so white is used.
	Source(cr, s.field.a > 0.5 ? s.field : Rgb(255, 255, 255));
	cairo_move_to(cr, c - size * 0.2, c - size * 0.2);
	cairo_line_to(cr, c + size * 0.2, c + size * 0.2);
	cairo_move_to(cr, c + size * 0.2, c - size * 0.2);
	cairo_line_to(cr, c - size * 0.2, c + size * 0.2);
	cairo_stroke(cr);
}

// Frames ------------------------------------------------------------------------------------------------------------

struct Frame
{
	std::string name;
	int width, height;
	// Called by DrawSheet with the origin at the frame's top left corner and the clip set to its
	// size, so it may draw a larger shape of which just this part is kept.
	std::function<void(cairo_t*)> draw;
	int x = 0, y = 0;
};

// The nine parts of a drawing of size (3c x 3c): corners c x c, the middle pieces c x c, stretched by the widget.
void AddNineParts(std::vector<Frame>& frames, const std::string& prefix, const std::string& suffix, int c,
	std::function<void(cairo_t*, double, double)> whole)
{
	static const char* kParts[3][3] = {
		{"topLeft", "topMiddle", "topRight"},
		{"middleLeft", "middle", "middleRight"},
		{"bottomLeft", "bottomMiddle", "bottomRight"},
	};
	for (int row = 0; row < 3; ++row)
	{
		for (int column = 0; column < 3; ++column)
		{
			// Each part redraws the whole shape, moved so that its own cell falls on the frame.
			// With c = 12, bottomRight shifts by -24 in both directions. The corners must fit in
			// c, or the curve would enter the stretched pieces. The closure copies its values
			// because it runs after this loop has ended.
			frames.push_back({prefix + kParts[row][column] + suffix, c, c, [=](cairo_t* cr)
				{
					cairo_translate(cr, -column * c, -row * c);
					whole(cr, 3.0 * c, 3.0 * c);
				}});
		}
	}
}

// Three pieces along x of a drawing w0 wide: left and right ends of width e, the middle of width m taken from the
// drawing's centre.
void AddThreeParts(std::vector<Frame>& frames, const std::string& left, const std::string& middle,
	const std::string& right, int e, int m, int h, int w0, std::function<void(cairo_t*)> whole)
{
	// The left end needs no shift, as the clip cuts the drawing off after e points.
	frames.push_back({left, e, h, whole});
	frames.push_back({middle, m, h, [=](cairo_t* cr)
		{
			// Centres the cut: for a drawing 60 wide and a middle of 13 it starts at 23.5. The
			// drawing must not change along x there, because the widget stretches this piece.
			cairo_translate(cr, -(w0 - m) / 2.0, 0);
			whole(cr);
		}});
	frames.push_back({right, e, h, [=](cairo_t* cr)
		{
			// Moves the last e points of the drawing to the frame's origin, so 60 wide with ends
			// of 13 is cut from 47 onwards.
			cairo_translate(cr, -(w0 - e), 0);
			whole(cr);
		}});
}

// Every frame of a theme, with its size in points.
std::vector<Frame> FramesOf(const Style& s)
{
	// The order of the calls below fixes the frame numbers, and the names are repeated as literals
	// in ThemeModule, so a renamed or resized frame has to be changed there too. The closures
	// refer to s, which must outlive the returned list.
	std::vector<Frame> frames;
	// The largest button radius among the themes is 10; with the 0.75 inset the corner still ends
	// inside 12 points.
	const int c = 12;
	for (bool over : {false, true})
	{
		AddNineParts(frames, "button_", over ? "Over" : "", c,
			[&s, over](cairo_t* cr, double w, double h)
			{ Button(cr, s, w, h, over); });
	}
	frames.push_back({"checkbox_off", 33, 33, [&s](cairo_t* cr)
		{ CheckBox(cr, s, 33, false); }});
	frames.push_back({"checkbox_on", 33, 33, [&s](cairo_t* cr)
		{ CheckBox(cr, s, 33, true); }});
	frames.push_back({"radio_off", 33, 33, [&s](cairo_t* cr)
		{ Radio(cr, s, 33, false); }});
	frames.push_back({"radio_on", 33, 33, [&s](cairo_t* cr)
		{ Radio(cr, s, 33, true); }});

	frames.push_back({"switch_background", 51, 31, [&s](cairo_t* cr)
		{ Track(cr, s, 51, 31, s.face, true); }});
	frames.push_back({"switch_backgroundOn", 51, 31, [&s](cairo_t* cr)
		{ Track(cr, s, 51, 31, s.switchOn, false); }});
	frames.push_back({"switch_overlay", 51, 31, [](cairo_t* cr)
		{
			RoundedBox(cr, 1.5, 1.5, 48, 28, 14);
			cairo_set_line_width(cr, 1);
			cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
			cairo_stroke(cr);
		}});
	// A radius of 13 in a frame of 31 leaves 2.5 points around the knob for its shadow.
	frames.push_back({"switch_handle", 31, 31, [&s](cairo_t* cr)
		{ Knob(cr, s, 15.5, 15.5, 13, false); }});
	frames.push_back({"switch_handleOver", 31, 31, [&s](cairo_t* cr)
		{ Knob(cr, s, 15.5, 15.5, 13, true); }});

	// The slider's track, 4 points thick inside pieces 10 high; the filled part on the side below the value.
	const double bar = 4;
	// The unfilled part is the track colour darkened by 5 percent; the closures copy it, since
	// they run after this function has returned.
	const Colour empty = Mix(s.track, Rgb(0, 0, 0), 0.05);
	frames.push_back({"slider_leftFrame", 5, 10, [&s, bar](cairo_t* cr)
		{ BarPiece(cr, s, 0, 10, 20, bar, s.accent); }});
	frames.push_back({"slider_fillFrame", 5, 10, [&s, bar](cairo_t* cr)
		{ BarPiece(cr, s, 7, 10, 20, bar, s.accent); }});
	frames.push_back({"slider_middleFrame", 5, 10, [&s, bar, empty](cairo_t* cr)
		{ BarPiece(cr, s, 7, 10, 20, bar, empty); }});
	frames.push_back({"slider_rightFrame", 5, 10, [&s, bar, empty](cairo_t* cr)
		{ BarPiece(cr, s, 15, 10, 20, bar, empty); }});
	// Reuses a horizontal piece, 5 by 10, for a frame of 10 by 5. The piece is held by copy, so
	// passing a temporary lambda is fine.
	auto vertical = [](std::function<void(cairo_t*)> horizontal)
	{
		return [horizontal](cairo_t* cr)
		{
			// The horizontal piece turned a quarter: its left end becomes the bottom.
			cairo_translate(cr, 0, 5);
			// Together with the shift this sends a point (x, y) to (y, 5 - x): the left end at x =
			// 0 lands at the bottom, y = 5, and the piece's top edge becomes the left one.
			cairo_rotate(cr, -M_PI / 2);
			horizontal(cr);
		};
	};
	frames.push_back({"slider_bottomFrame", 10, 5, vertical([&s, bar](cairo_t* cr)
													   { BarPiece(cr, s, 0, 10, 20, bar, s.accent); })});
	frames.push_back({"slider_fillVerticalFrame", 10, 5, vertical([&s, bar](cairo_t* cr)
															 { BarPiece(cr, s, 7, 10, 20, bar, s.accent); })});
	frames.push_back({"slider_middleVerticalFrame", 10, 5, vertical([&s, bar, empty](cairo_t* cr)
															   { BarPiece(cr, s, 7, 10, 20, bar, empty); })});
	frames.push_back({"slider_topFrame", 10, 5, vertical([&s, bar, empty](cairo_t* cr)
													{ BarPiece(cr, s, 15, 10, 20, bar, empty); })});
	// The centre lies half a point above the middle because the shadow falls downwards: 13.5 +
	// 11.5 + 2.5 is 27.5, inside the 28 points.
	frames.push_back({"slider_handleFrame", 28, 28, [&s](cairo_t* cr)
		{ Knob(cr, s, 14, 13.5, 11.5, false); }});

	// The stepper closures capture by reference but run after this function has returned. That
	// works because these two are compile-time constants, whose values are used directly; sizes
	// computed at run time would have to be captured by copy.
	const int stepperW = 94, stepperH = 29;
	frames.push_back({"stepper_nonActive", stepperW, stepperH, [&](cairo_t* cr)
		{ Stepper(cr, s, stepperW, stepperH, -1, -1); }});
	frames.push_back({"stepper_minusActive", stepperW, stepperH, [&](cairo_t* cr)
		{ Stepper(cr, s, stepperW, stepperH, 0, -1); }});
	frames.push_back({"stepper_plusActive", stepperW, stepperH, [&](cairo_t* cr)
		{ Stepper(cr, s, stepperW, stepperH, 1, -1); }});
	frames.push_back({"stepper_noMinus", stepperW, stepperH, [&](cairo_t* cr)
		{ Stepper(cr, s, stepperW, stepperH, -1, 0); }});
	frames.push_back({"stepper_noPlus", stepperW, stepperH, [&](cairo_t* cr)
		{ Stepper(cr, s, stepperW, stepperH, -1, 1); }});

	// Segments: a rounded outlined strip 60 wide cut into its two ends and a middle; selected ones filled.
	for (bool selected : {false, true})
	{
		const std::string on = selected ? "On" : "";
		// Plain and selected pieces share sizes and cuts, so the widget can exchange one for the
		// other. Corners of at most 5 points fit inside the ends of 13.
		AddThreeParts(frames, "segmentedControl_left" + on, "segmentedControl_middle" + on,
			"segmentedControl_right" + on, 13, 13, 29, 60, [&s, selected](cairo_t* cr)
			{
				RoundedBox(cr, 0.75, 0.75, 58.5, 27.5, std::min(s.radius, 5.0));
				Face(cr, s, selected ? s.accent : s.face, 0, 29);
				cairo_fill_preserve(cr);
				cairo_set_line_width(cr, 1);
				Source(cr, selected ? s.accent : s.border);
				cairo_stroke(cr); });
	}
	frames.push_back({"segmentedControl_divider", 1, 29, [&s](cairo_t* cr)
		{
			cairo_rectangle(cr, 0, 0, 1, 29);
			Source(cr, s.border);
			cairo_fill(cr);
		}});

	frames.push_back({"tabBar_background", 12, 52, [&s](cairo_t* cr)
		{
			cairo_rectangle(cr, 0, 0, 12, 52);
			Face(cr, s, s.bar, 0, 52);
			cairo_fill(cr);
			// The hairline is painted over the bar's top edge, so it must follow the background
			// fill.
			cairo_rectangle(cr, 0, 0, 12, 0.75);
			Source(cr, s.barLine);
			cairo_fill(cr);
		}});
	// The highlight leaves 2 points free at either side of its 40-point drawing. Its corners end
	// at most 8 points in, within the end pieces of 10.
	AddThreeParts(frames, "tabBar_tabSelectedLeft", "tabBar_tabSelectedMiddle", "tabBar_tabSelectedRight", 10, 10, 50,
		40, [&s](cairo_t* cr)
		{
			RoundedBox(cr, 2, 3, 36, 44, std::min(s.radius, 6.0));
			Source(cr, s.tabSelected);
			cairo_fill(cr); });

	// The progress view: an outer groove with rounded ends and a fill inside it, 2 points in.
	AddThreeParts(frames, "progressView_leftFillBorder", "progressView_middleFillBorder",
		"progressView_rightFillBorder", 6, 6, 10, 30, [&s](cairo_t* cr)
		{
			RoundedBox(cr, 0.5, 0.5, 29, 9, 4.5);
			Source(cr, s.track);
			cairo_fill_preserve(cr);
			cairo_set_line_width(cr, 1);
			Source(cr, Mix(s.track, Rgb(0, 0, 0), 0.1));
			cairo_stroke(cr); });
	// The fill is 6 high so that it sits in the 10-high groove with 2 points above and below,
	// matching fillXOffset and fillYOffset in the theme module.
	AddThreeParts(frames, "progressView_leftFill", "progressView_middleFill", "progressView_rightFill", 4, 4, 6, 20,
		[&s](cairo_t* cr)
		{
			RoundedBox(cr, 0, 0, 20, 6, 3);
			Face(cr, s, s.accent, 0, 6);
			cairo_fill(cr);
		});

	frames.push_back({"spinner_spinner", 40, 40, [&s](cairo_t* cr)
		{ Spinner(cr, s, 40); }});

	AddThreeParts(frames, "searchField_leftEdge", "searchField_middle", "searchField_rightEdge", 15, 15, 30, 60,
		[&s](cairo_t* cr)
		{
			// The larger radius ends 10.5 points in, so both curves stay within the 15-point end
			// pieces.
			RoundedBox(cr, 0.5, 0.5, 59, 29, s.radius > 4 ? 10 : 2);
			Source(cr, s.field);
			cairo_fill_preserve(cr);
			cairo_set_line_width(cr, 1);
			Source(cr, s.fieldBorder);
			cairo_stroke(cr);
		});
	frames.push_back({"searchField_magnifyingGlass", 14, 14, [&s](cairo_t* cr)
		{ Magnifier(cr, s, 14); }});
	frames.push_back({"searchField_remove", 14, 14, [&s](cairo_t* cr)
		{ Cancel(cr, s, 14); }});

	// The picker: a background strip, a selection band across the middle row (40 of 222) and the column line.
	frames.push_back({"pickerWheel_background", 8, 222, [&s](cairo_t* cr)
		{
			cairo_rectangle(cr, 0, 0, 8, 222);
			Source(cr, s.pickerBackground);
			cairo_fill(cr);
		}});
	frames.push_back({"pickerWheel_overlay", 8, 222, [&s](cairo_t* cr)
		{
			Colour shade = s.pickerBackground;
			// Shades the rows away from the middle with the background colour: alpha 0.85 at the
			// outer edge falls to 0 after 80 points. The second gradient runs upwards from 222 to
			// 142, which leaves 80 to 142 unshaded.
			for (int edge = 0; edge < 2; ++edge)
			{
				cairo_pattern_t* p = edge == 0 ? cairo_pattern_create_linear(0, 0, 0, 80)
											   : cairo_pattern_create_linear(0, 222, 0, 142);
				cairo_pattern_add_color_stop_rgba(p, 0, shade.r, shade.g, shade.b, 0.85);
				cairo_pattern_add_color_stop_rgba(p, 1, shade.r, shade.g, shade.b, 0);
				cairo_rectangle(cr, 0, edge == 0 ? 0 : 142, 8, 80);
				cairo_set_source(cr, p);
				cairo_fill(cr);
				cairo_pattern_destroy(p);
			}
			// The 40-point band is centred in 222: (222 - 40) / 2 is 91. The two lines below are
			// one point thick and straddle its edges at 91 and 131.
			cairo_rectangle(cr, 0, 91, 8, 40);
			Source(cr, s.pickerBand);
			cairo_fill(cr);
			Source(cr, s.line);
			cairo_rectangle(cr, 0, 90.5, 8, 1);
			cairo_rectangle(cr, 0, 130.5, 8, 1);
			cairo_fill(cr);
		}});
	frames.push_back({"pickerWheel_separator", 2, 222, [&s](cairo_t* cr)
		{
			// A line one point wide in the middle of a two-point frame, with transparent half
			// points on both sides.
			cairo_rectangle(cr, 0.5, 0, 1, 222);
			Source(cr, s.line);
			cairo_fill(cr);
		}});

	AddThreeParts(frames, "scrollBar_top", "scrollBar_middle", "scrollBar_bottom", 3, 3, 5, 15, [&s](cairo_t* cr)
		{
		RoundedBox(cr, 0, 0, 15, 5, 2.5);
		Source(cr, s.scrollBar);
		cairo_fill(cr); });
	// The bar runs vertically: its pieces are the horizontal ones turned a quarter.
	for (size_t k = frames.size() - 3; k < frames.size(); ++k)
	{
		// Counting back from the end works because the scroll bar's three pieces were pushed last;
		// a frame added after them would be turned in their place.
		Frame& f = frames[k];
		std::swap(f.width, f.height);
		// The old drawing is copied before f.draw is replaced, so the new closure calls that and
		// not itself.
		auto draw = f.draw;
		f.draw = [draw](cairo_t* cr)
		{
			cairo_translate(cr, 5, 0);
			// With the shift, a point (x, y) goes to (5 - y, x), so the left end becomes the top.
			// The size has been swapped to match, from 3 by 5 to 5 by 3.
			cairo_rotate(cr, M_PI / 2);
			draw(cr);
		};
	}
	return frames;
}

// Sheet ------------------------------------------------------------------------------------------------------------

constexpr int kSheetWidth = 256; // points
// Points left free around each frame. Extrude fills one point from either side, so the two points
// between neighbours are just enough for both.
constexpr int kGutter = 2;

// Shelf packing in the order given; returns the sheet's height.
int Pack(std::vector<Frame>& frames)
{
	// The 18 button pieces, each 12 wide, start at x = 2, 16 and so on up to 240 and fill the
	// first shelf. The 33-wide checkbox then no longer fits in 256 and opens the next shelf at y =
	// 2 + 12 + 2 = 16. A frame must be at most 252 wide, since a new shelf is not checked again.
	int x = kGutter, y = kGutter, shelf = 0;
	for (Frame& f : frames)
	{
		if (x + f.width + kGutter > kSheetWidth)
		{
			x = kGutter;
			y += shelf + kGutter;
			shelf = 0;
		}
		f.x = x;
		f.y = y;
		x += f.width + kGutter;
		// The tallest frame so far decides where the next shelf begins, so low frames beside a
		// high one leave space unused.
		shelf = std::max(shelf, f.height);
	}
	// The last shelf has not yet been added to y, so its height and the bottom gutter are added
	// here.
	return y + shelf + kGutter;
}

// Copies each frame's outer pixels one point into the gutter, so that stretched pieces sample their own colour at
// their edges instead of the transparent gutter.
void Extrude(cairo_surface_t* surface, const std::vector<Frame>& frames, int scale)
{
	// Cairo must finish pending drawing before the pixels are touched directly, and is told of the
	// change by cairo_surface_mark_dirty at the end.
	cairo_surface_flush(surface);
	unsigned char* data = cairo_image_surface_get_data(surface);
	const int stride = cairo_image_surface_get_stride(surface);
	// The stride is in bytes and may be longer than the row's pixels, so rows are stepped with it
	// rather than with the width. In this surface format a pixel is one 32-bit value, copied
	// whole.
	auto pixel = [&](int x, int y) -> uint32_t&
	{ return *reinterpret_cast<uint32_t*>(data + y * stride + x * 4); };
	// One point in pixels: 1 at scale 1 and 2 at scale 2.
	const int e = scale * kGutter / 2;
	for (const Frame& f : frames)
	{
		// x1 and y1 are the last pixels inside the frame. A frame at x = 2, 12 wide, covers pixels
		// 4 to 27 at scale 2.
		const int x0 = f.x * scale, y0 = f.y * scale, x1 = (f.x + f.width) * scale - 1, y1 = (f.y + f.height) * scale - 1;
		for (int y = y0; y <= y1; ++y)
		{
			for (int k = 1; k <= e; ++k)
			{
				pixel(x0 - k, y) = pixel(x0, y);
				pixel(x1 + k, y) = pixel(x1, y);
			}
		}
		// Runs after the sides were extended and over the widened range, so the corners of the
		// gutter are filled from the pixels just written there. Doing the rows first would leave
		// the corners empty.
		for (int x = x0 - e; x <= x1 + e; ++x)
		{
			for (int k = 1; k <= e; ++k)
			{
				pixel(x, y0 - k) = pixel(x, y0);
				pixel(x, y1 + k) = pixel(x, y1);
			}
		}
	}
	cairo_surface_mark_dirty(surface);
}

// Draws the packed frames at the given scale, fills the gutters and saves the PNG. The drawings
// work in points and are run again for the larger image, so its curves are rendered at full
// resolution. False means that the file could not be written.
bool DrawSheet(const std::vector<Frame>& frames, int height, int scale, const std::filesystem::path& path)
{
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth * scale, height * scale);
	cairo_t* cr = cairo_create(surface);
	for (const Frame& f : frames)
	{
		// Keeps this frame's scale, shift, clip and line settings from reaching the next one.
		cairo_save(cr);
		// Scaling comes before the shift, so the packed position is in points too: x = 240 lands
		// on pixel 480 at scale 2.
		cairo_scale(cr, scale, scale);
		cairo_translate(cr, f.x, f.y);
		// The clip is what cuts the parts out of the larger drawings; without it they would paint
		// over their neighbours on the sheet.
		cairo_rectangle(cr, 0, 0, f.width, f.height);
		cairo_clip(cr);
		cairo_new_path(cr);
		f.draw(cr);
		cairo_restore(cr);
	}
	cairo_destroy(cr);
	// Works on the finished pixels, so it comes after all the frames are drawn and before the
	// image is saved.
	Extrude(surface, frames, scale);
	const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy(surface);
	return written;
}

// Lua writers ------------------------------------------------------------------------------------------------------

std::string LuaColour(const Colour& c)
{
	char text[96];
	std::snprintf(text, sizeof(text), "{ %.3g, %.3g, %.3g, %.3g }", c.r, c.g, c.b, c.a);
	return text;
}

// Needs frames that Pack has placed, and the height it returned. The numbers are in points, so one
// module serves both the 1x and the 2x image.
std::string SheetModule(const Style& s, const std::vector<Frame>& frames, int height)
{
	std::ostringstream out;
	out << "-- Generated by orvane-widget-sheets: the frames of " << s.name << ".png in points (the @2x image has twice the pixels).\n"
		<< "local SheetInfo = {}\n\nSheetInfo.sheet = {\n\tframes = {\n";
	for (const Frame& f : frames)
	{
		out << "\t\t{ x = " << f.x << ", y = " << f.y << ", width = " << f.width << ", height = " << f.height << " }, -- "
			<< f.name << "\n";
	}
	out << "\t},\n\tsheetContentWidth = " << kSheetWidth << ",\n\tsheetContentHeight = " << height << ",\n}\n\n"
		<< "SheetInfo.frameIndex = {\n";
	for (size_t k = 0; k < frames.size(); ++k)
	{
		// Lua arrays start at 1, and the frames table above was written in the same order, so the
		// first frame, button_topLeft, gets number 1.
		out << "\t[\"" << frames[k].name << "\"] = " << k + 1 << ",\n";
	}
	out << "}\n\nfunction SheetInfo:getSheet()\n\treturn self.sheet\nend\n\n"
		<< "function SheetInfo:getFrameIndex(name)\n\treturn self.frameIndex[name]\nend\n\nreturn SheetInfo\n";
	return out.str();
}

// Typed text: near black on a light field, near white on a dark one.
Colour FieldText(const Style& s)
{
	// A weighted brightness in which green counts most. The field's alpha is ignored: the first
	// theme's field of 142, 142, 147 gives about 0.56 and so dark text, while the dark theme's 44,
	// 44, 46 gives about 0.17 and light text.
	const double luminance = 0.2126 * s.field.r + 0.7152 * s.field.g + 0.0722 * s.field.b;
	return luminance > 0.5 ? Rgb(20, 20, 24) : Rgb(236, 236, 236);
}

std::string ThemeModule(const Style& s)
{
	// Put into each table that uses the sheet; it refers to the Lua locals sheetFile and data,
	// which the lines written next declare, so they must come first in the module.
	const std::string common = "sheet = sheetFile, data = data";
	std::ostringstream out;
	// The image is chosen when the module runs in the game, not here. A contentScaleX of 0.5 gives
	// 1 / 0.5 = 2 and picks the 2x image; 0.8 gives 1.25 and stays with the 1x one.
	out << "-- Generated by orvane-widget-sheets: the " << s.name << " theme, per widget kind the sheet, frame names and sizes.\n"
		<< "local data = \"" << s.name << "_sheet\"\n"
		<< "-- The 2x image where a content point covers more than one and a half pixels and the game names no suffixes.\n"
		<< "local sheetFile = \"" << s.name << ".png\"\n"
		<< "if display.imageSuffix == nil and display.contentScaleX and display.contentScaleX > 0\n"
		<< "\tand 1 / display.contentScaleX >= 1.5 then\n"
		<< "\tsheetFile = \"" << s.name << "@2x.png\"\nend\n\n"
		<< "local theme = {}\n\n";
	out << "theme.button = {\n\t" << common << ",\n";
	// Writes a default and a pressed frame name for each of the nine parts. The spellings must
	// match kParts in AddNineParts, with the same "button_" prefix and "Over" suffix.
	for (const char* part : {"topLeft", "topMiddle", "topRight", "middleLeft", "middle", "middleRight", "bottomLeft",
			 "bottomMiddle", "bottomRight"})
	{
		out << "\t" << part << "Frame = \"button_" << part << "\", " << part << "OverFrame = \"button_" << part << "Over\",\n";
	}
	out << "\twidth = " << s.buttonWidth << ", height = " << s.buttonHeight << ",\n"
		<< "\tfont = native.systemFont, fontSize = " << s.fontSize << ",\n"
		<< "\tlabelColor = { default = " << LuaColour(s.label) << ", over = " << LuaColour(s.labelOver) << " },\n"
		<< "\temboss = " << (s.emboss ? "true" : "false") << ", alphaFade = " << (s.alphaFade ? "true" : "false") << ",\n}\n\n";
	// Frame names and sizes are literals here and must agree with FramesOf, as nothing checks them
	// against the list. The slider's 5 by 10 is the size of its horizontal pieces, and the scroll
	// bar's 5 by 3 is the size after its pieces were turned. Unselected picker text is written
	// halfway between its own colour and the background.
	out << "theme.checkbox = { " << common << ", width = 33, height = 33, frameOff = \"checkbox_off\", frameOn = \"checkbox_on\" }\n"
		<< "theme.radio = { " << common << ", width = 33, height = 33, frameOff = \"radio_off\", frameOn = \"radio_on\" }\n"
		<< "theme.switch = {\n\t" << common << ",\n"
		<< "\tbackgroundFrame = \"switch_background\", backgroundOnFrame = \"switch_backgroundOn\", overlayFrame = \"switch_overlay\",\n"
		<< "\thandleDefaultFrame = \"switch_handle\", handleOverFrame = \"switch_handleOver\",\n"
		<< "\tbackgroundWidth = 51, backgroundHeight = 31, overlayWidth = 51, overlayHeight = 31, handleWidth = 31, handleHeight = 31,\n}\n"
		<< "theme.slider = {\n\t" << common << ",\n"
		<< "\tleftFrame = \"slider_leftFrame\", rightFrame = \"slider_rightFrame\", middleFrame = \"slider_middleFrame\",\n"
		<< "\tfillFrame = \"slider_fillFrame\", handleFrame = \"slider_handleFrame\",\n"
		<< "\ttopFrame = \"slider_topFrame\", bottomFrame = \"slider_bottomFrame\", middleVerticalFrame = \"slider_middleVerticalFrame\",\n"
		<< "\tfillVerticalFrame = \"slider_fillVerticalFrame\",\n"
		<< "\tframeWidth = 5, frameHeight = 10, handleWidth = 28, handleHeight = 28,\n}\n"
		<< "theme.stepper = {\n\t" << common << ",\n"
		<< "\tdefaultFrame = \"stepper_nonActive\", noMinusFrame = \"stepper_noMinus\", noPlusFrame = \"stepper_noPlus\",\n"
		<< "\tminusActiveFrame = \"stepper_minusActive\", plusActiveFrame = \"stepper_plusActive\", width = 94, height = 29,\n}\n"
		<< "theme.segmentedControl = {\n\t" << common << ",\n"
		<< "\tleftSegmentFrame = \"segmentedControl_left\", leftSegmentSelectedFrame = \"segmentedControl_leftOn\",\n"
		<< "\tmiddleSegmentFrame = \"segmentedControl_middle\", middleSegmentSelectedFrame = \"segmentedControl_middleOn\",\n"
		<< "\trightSegmentFrame = \"segmentedControl_right\", rightSegmentSelectedFrame = \"segmentedControl_rightOn\",\n"
		<< "\tdividerFrame = \"segmentedControl_divider\", width = 13, height = 29, dividerFrameWidth = 1, dividerFrameHeight = 29,\n"
		<< "\tlabelSize = 13, labelFont = native.systemFont,\n"
		<< "\tlabelColor = { default = " << LuaColour(s.label) << ", over = { 1, 1, 1, 1 } },\n}\n"
		<< "theme.tabBar = {\n\t" << common << ",\n"
		<< "\tbackgroundFrame = \"tabBar_background\", backgroundFrameWidth = 12, backgroundFrameHeight = 52,\n"
		<< "\ttabSelectedLeftFrame = \"tabBar_tabSelectedLeft\", tabSelectedMiddleFrame = \"tabBar_tabSelectedMiddle\",\n"
		<< "\ttabSelectedRightFrame = \"tabBar_tabSelectedRight\", tabSelectedFrameWidth = 10, tabSelectedFrameHeight = 50,\n"
		<< "\theight = 52, fontSize = 11, font = native.systemFont,\n"
		<< "\tlabelColor = { default = " << LuaColour(s.tabLabel) << ", over = " << LuaColour(s.tabLabelOver) << " },\n}\n"
		<< "theme.progressView = {\n\t" << common << ",\n"
		<< "\tfillOuterLeftFrame = \"progressView_leftFillBorder\", fillOuterMiddleFrame = \"progressView_middleFillBorder\",\n"
		<< "\tfillOuterRightFrame = \"progressView_rightFillBorder\", fillOuterWidth = 6, fillOuterHeight = 10,\n"
		<< "\tfillLeftFrame = \"progressView_leftFill\", fillMiddleFrame = \"progressView_middleFill\",\n"
		<< "\tfillRightFrame = \"progressView_rightFill\", fillWidth = 4, fillHeight = 6, fillXOffset = 2, fillYOffset = 2,\n}\n"
		<< "theme.spinner = { " << common << ", startFrame = \"spinner_spinner\", width = 40, height = 40, incrementEvery = 80, deltaAngle = 30 }\n"
		<< "theme.searchField = {\n\t" << common << ",\n"
		<< "\tleftFrame = \"searchField_leftEdge\", rightFrame = \"searchField_rightEdge\", middleFrame = \"searchField_middle\",\n"
		<< "\tmagnifyingGlassFrame = \"searchField_magnifyingGlass\", cancelFrame = \"searchField_remove\",\n"
		<< "\tedgeWidth = 15, edgeHeight = 30, magnifyingGlassFrameWidth = 14, magnifyingGlassFrameHeight = 14,\n"
		<< "\tcancelFrameWidth = 14, cancelFrameHeight = 14, width = 220, height = 30,\n"
		<< "\ttextColor = " << LuaColour(FieldText(s)) << ",\n}\n"
		<< "theme.pickerWheel = {\n\t" << common << ",\n"
		<< "\tbackgroundFrame = \"pickerWheel_background\", backgroundFrameWidth = 8, backgroundFrameHeight = 222,\n"
		<< "\toverlayFrame = \"pickerWheel_overlay\", overlayFrameWidth = 8, overlayFrameHeight = 222,\n"
		<< "\tseparatorFrame = \"pickerWheel_separator\", separatorFrameWidth = 2, separatorFrameHeight = 222,\n"
		<< "\twidth = 296, height = 222, rowHeight = 40, font = native.systemFont, fontSize = 20,\n"
		<< "\tfontColor = " << LuaColour(Mix(s.pickerText, s.pickerBackground, 0.5)) << ", fontColorSelected = "
		<< LuaColour(s.pickerTextSelected) << ",\n"
		<< "\tbackgroundColor = " << LuaColour(s.pickerBackground) << ",\n}\n"
		<< "theme.scrollBar = {\n\t" << common << ",\n"
		<< "\ttopFrame = \"scrollBar_top\", middleFrame = \"scrollBar_middle\", bottomFrame = \"scrollBar_bottom\",\n"
		<< "\twidth = 5, height = 3,\n}\n"
		<< "theme.tableView = {\n"
		<< "\trowColor = { default = " << LuaColour(s.row) << ", over = " << LuaColour(s.rowOver) << " },\n"
		<< "\tlineColor = " << LuaColour(s.line) << ", categoryColor = " << LuaColour(s.category) << ",\n"
		<< "\tbackgroundColor = " << LuaColour(s.row) << ",\n}\n\nreturn theme\n";
	return out.str();
}

bool WriteText(const std::filesystem::path& path, const std::string& text)
{
	std::ofstream out(path, std::ios::binary);
	out << text;
	return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
	static const char kUsage[] = "usage: orvane-widget-sheets IMAGE_FOLDER LUA_FOLDER\n"
								 "draws the widget themes' image sheets (at 1x and 2x) into IMAGE_FOLDER and\n"
								 "writes their sheet and theme modules into LUA_FOLDER\n";
	if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
	{
		std::fputs(kUsage, stdout);
		return 0;
	}
	if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
	{
		std::printf("orvane-widget-sheets %s\n", VYR_VERSION);
		return 0;
	}
	// Both folders must be given, and neither may begin with '-', so a mistyped option is not
	// taken for a folder to create.
	if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
	{
		std::fprintf(stderr, "orvane-widget-sheets: %s\n%s",
			argc == 3 || argc == 2 ? "unknown option or missing folder" : "needs two folders", kUsage);
		// Status 2 marks a wrong command line; a theme that could not be written gives 1.
		return 2;
	}
	const std::filesystem::path images = argv[1], modules = argv[2];
	std::error_code error;
	// The overload with an error code does not throw, and an existing folder is no error. A folder
	// that could not be made shows up below, when the first file in it cannot be written.
	std::filesystem::create_directories(images, error);
	std::filesystem::create_directories(modules, error);
	for (const Style& style : Styles())
	{
		std::vector<Frame> frames = FramesOf(style);
		// Must run before the four writers, since it gives the frames their positions. One packing
		// serves both images and the sheet module, which keeps their coordinates in agreement.
		const int height = Pack(frames);
		const std::string name = style.name;
		// The chain stops at the first failure, and files already written for this or earlier
		// themes are left in place.
		if (!DrawSheet(frames, height, 1, images / (name + ".png")) ||
			!DrawSheet(frames, height, 2, images / (name + "@2x.png")) ||
			!WriteText(modules / (name + "_sheet.lua"), SheetModule(style, frames, height)) ||
			!WriteText(modules / (name + ".lua"), ThemeModule(style)))
		{
			std::fprintf(stderr, "orvane-widget-sheets: could not write the %s theme\n", style.name);
			return 1;
		}
	}
	return 0;
}
