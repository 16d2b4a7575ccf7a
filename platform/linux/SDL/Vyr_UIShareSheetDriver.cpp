// The views read the open sheet of the shared share-sheet kit each time they are built; the
// kit's presenter hook marks them dirty when a sheet opens or closes.
#include "linux/SDL/Vyr_UIShareSheetDriver.h"

#include "linux/SDL/Vyr_UIWindowOverlay.h"

#include "Host.h"
#include "ShareSheet.h"
#include "Views.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Vyr
{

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
						 .frame(FrameSpec{{}, {}, {}, 320.0, {}, {}, {}});
		if (request->popover)
		{
			// Above an anchor in the lower half of the window, below one in the upper half, and
			// across from its centre as far as the window lets it.
			const Kit::ShareRect& anchor = request->anchor;
			const Size size = host.size();
			const double room = std::max(0.0, (size.width - 320.0) / 2);
			const double across = std::clamp(anchor.x + anchor.width / 2 - size.width / 2, -room, room);
			const bool above = anchor.y + anchor.height / 2 > size.height / 2;
			const double down = above ? anchor.y - size.height : anchor.y + anchor.height;
			return ZStack(StackOptions{above ? Alignment::bottom() : Alignment::top(), 0.0}, Fill(Color::black().opacity(0.2)),
				std::move(panel).padding(8).offset(across, std::clamp(down, -size.height, size.height)));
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
