// The views read the open sheet of the shared share-sheet kit each time they are built; the
// kit's presenter hook marks them dirty when a sheet opens or closes.
#include "linux/SDL/Vyr_UIShareSheetDriver.h"

#include "linux/SDL/Vyr_UIWindowOverlay.h"

#include "Host.h"
#include "ShareSheet.h"
#include "Views.h"

#include "Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <optional>
#include <string>

namespace Vyr
{

namespace
{

// The popover's arrow: its length from the sheet to the anchor, and its width at the sheet.
constexpr double kArrowLength = 12;
constexpr double kArrowWidth = 24;
constexpr double kSheetWidth = 320;

// Where the arrow points, as the permitted direction bits name them (up 1, down 2, left 4, right 8).
enum class Arrow
{
	up,
	down,
	left,
	right
};

// The permitted direction that fits the anchor's place: an up arrow (the sheet below) for an
// anchor in the upper half, a down arrow for one in the lower half, sideways only when neither
// is permitted, then pointing towards the anchor's side.
Arrow ChooseArrow(unsigned permitted, const Kit::ShareRect& anchor, double width, double height)
{
	permitted &= 15u;
	if (permitted == 0)
	{
		permitted = 15u;
	}
	const bool lower = anchor.y + anchor.height / 2 > height / 2;
	if ((permitted & 3u) != 0)
	{
		return (lower && (permitted & 2u) != 0) || (permitted & 1u) == 0 ? Arrow::down : Arrow::up;
	}
	const bool rightSide = anchor.x + anchor.width / 2 > width / 2;
	return (rightSide && (permitted & 8u) != 0) || (permitted & 4u) == 0 ? Arrow::right : Arrow::left;
}

// A white triangle whose tip is at the middle of the edge it points to.
std::shared_ptr<UI::Bitmap> ArrowBitmap(Arrow arrow, double scale)
{
	const bool across = arrow == Arrow::up || arrow == Arrow::down;
	const double width = across ? kArrowWidth : kArrowLength;
	const double height = across ? kArrowLength : kArrowWidth;
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale + 0.5), int(height * scale + 0.5));
	cairo_t* cairo = cairo_create(surface);
	cairo_scale(cairo, scale, scale);
	switch (arrow)
	{
	case Arrow::up:
		cairo_move_to(cairo, width / 2, 0);
		cairo_line_to(cairo, width, height);
		cairo_line_to(cairo, 0, height);
		break;
	case Arrow::down:
		cairo_move_to(cairo, width / 2, height);
		cairo_line_to(cairo, 0, 0);
		cairo_line_to(cairo, width, 0);
		break;
	case Arrow::left:
		cairo_move_to(cairo, 0, height / 2);
		cairo_line_to(cairo, width, 0);
		cairo_line_to(cairo, width, height);
		break;
	case Arrow::right:
		cairo_move_to(cairo, width, height / 2);
		cairo_line_to(cairo, 0, height);
		cairo_line_to(cairo, 0, 0);
		break;
	}
	cairo_close_path(cairo);
	cairo_set_source_rgb(cairo, 1, 1, 1);
	cairo_fill(cairo);
	cairo_destroy(cairo);
	cairo_surface_flush(surface);
	return std::make_shared<UI::Bitmap>(surface, scale);
}

} // namespace

struct UIShareSheetDriver::Views
{
	Views() :
		host([this]
			{ return Body(); })
	{
	}

	bool IsActive() const { return Kit::ShareSheet::shared().isOpen(); }

	UI::View Body()
	{
		using namespace UI;
		const std::optional<Kit::ShareRequest> request = Kit::ShareSheet::shared().openRequest();
		if (!request)
		{
			return Fill(Color::clear());
		}
		const FrameSpec wide{{}, 44.0, {}, infinity, {}, {}, {}};
		std::vector<View> rows;
		rows.push_back(Text("Share").font(Font::system(17, FontWeight::semibold)));
		for (const Kit::ShareActivity& activity : Kit::ShareSheet::shared().openActivities())
		{
			rows.push_back(Button(activity.title, [this, type = activity.type]
				{ chosen = type; })
							   .frame(wide));
		}
		rows.push_back(Button(
			"Cancel", [this]
			{ chosen = std::string(); },
			ButtonRole::cancel)
						   .frame(wide));
		View panel = VStack(StackOptions{Alignment::center(), 8.0}, std::move(rows))
						 .padding(16)
						 .background(Color::whiteColor())
						 .cornerRadius(12)
						 .frame(FrameSpec{{}, {}, {}, kSheetWidth, {}, {}, {}});
		if (request->popover)
		{
			// The sheet beside its anchor on the arrow's side, as far across as the window lets it;
			// the arrow runs from the sheet's edge to the anchor's middle.
			const Kit::ShareRect& anchor = request->anchor;
			const Size size = host.size();
			const Arrow arrow = ChooseArrow(request->arrowDirections, anchor, size.width, size.height);
			const double middleX = anchor.x + anchor.width / 2;
			const double middleY = anchor.y + anchor.height / 2;
			Alignment side = Alignment::top();
			double x = 0;
			double y = 0;
			double arrowX = middleX - kArrowWidth / 2;
			double arrowY = middleY - kArrowWidth / 2;
			switch (arrow)
			{
			case Arrow::up:
				y = anchor.y + anchor.height + kArrowLength;
				arrowY = anchor.y + anchor.height;
				break;
			case Arrow::down:
				side = Alignment::bottom();
				y = anchor.y - kArrowLength - size.height;
				arrowY = anchor.y - kArrowLength;
				break;
			case Arrow::left:
				side = Alignment::leading();
				x = anchor.x + anchor.width + kArrowLength;
				arrowX = anchor.x + anchor.width;
				break;
			case Arrow::right:
				side = Alignment::trailing();
				x = anchor.x - kArrowLength - size.width;
				arrowX = anchor.x - kArrowLength;
				break;
			}
			if (arrow == Arrow::up || arrow == Arrow::down)
			{
				const double room = std::max(0.0, (size.width - kSheetWidth) / 2);
				x = std::clamp(middleX - size.width / 2, -room, room);
			}
			else
			{
				y = std::clamp(middleY - size.height / 2, -size.height / 2, size.height / 2);
			}
			x = std::clamp(x, -size.width, size.width);
			y = std::clamp(y, -size.height, size.height);
			return ZStack(Fill(Color::black().opacity(0.2)), ZStack(StackOptions{side, 0.0}, Fill(Color::clear()), std::move(panel).offset(x, y)),
				ZStack(StackOptions{Alignment::topLeading(), 0.0}, Fill(Color::clear()),
					Image(ArrowBitmap(arrow, host.scale())).offset(arrowX, arrowY)));
		}
		return ZStack(StackOptions{Alignment::bottom(), 0.0}, Fill(Color::black().opacity(0.4)), std::move(panel).padding(12));
	}

	UI::Host host;
	UIWindowOverlay* overlay = nullptr;
	// The activity picked (empty: Cancel), not yet handed on.
	std::optional<std::string> chosen;
};

UIShareSheetDriver::UIShareSheetDriver() :
	fViews(std::make_shared<Views>())
{
	Kit::ShareSheet::shared().setPresenter([views = std::weak_ptr<Views>(fViews)]
		{
			if (auto shown = views.lock())
			{
				shown->host.markDirty();
			} });
}

UIShareSheetDriver::~UIShareSheetDriver()
{
	Kit::ShareSheet::shared().setPresenter(nullptr);
}

void UIShareSheetDriver::RunFrame()
{
	if (fViews->chosen)
	{
		const std::string type = *fViews->chosen;
		fViews->chosen.reset();
		if (type.empty() || !Kit::ShareSheet::shared().choose(type))
		{
			Kit::ShareSheet::shared().cancel();
		}
	}
	fViews->host.queue().drain();
	if (fViews->host.update() && fViews->overlay)
	{
		fViews->overlay->MarkStale();
	}
}

std::unique_ptr<MWindowOverlay> UIShareSheetDriver::MakeOverlay(SDL_Window* window)
{
	auto overlay = std::make_unique<UIWindowOverlay>(fViews->host, window, [views = fViews]
		{ return views->IsActive(); });
	fViews->overlay = overlay.get();
	return overlay;
}

} // namespace Vyr
