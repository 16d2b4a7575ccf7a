// One root: clear while the service shows nothing, else a dimmed window under a panel for the
// top view, with its content read from the service when the view came up. The access point's
// badge has a host of its own, whose overlay takes only the presses that begin on the badge.
#include "linux/SDL/Vyr_UIGameViews.h"

#include "linux/SDL/Vyr_UIWindowOverlay.h"

#include "GameService.h"
#include "Host.h"
#include "Views.h"

#include <optional>

namespace Vyr
{

using namespace Kit::Games;

namespace
{

// Kinds without a case of their own, the dashboard among them, get the general title.
const char* TitleOf(ViewKind kind)
{
	switch (kind)
	{
	case ViewKind::signIn:
		return "Sign In";
	case ViewKind::leaderboards:
		return "Leaderboards";
	case ViewKind::achievements:
		return "Achievements";
	case ViewKind::challenges:
		return "Challenges";
	case ViewKind::localPlayer:
		return "Profile";
	case ViewKind::matchmaker:
		return "Find Players";
	case ViewKind::turnBasedMatchmaker:
		return "Find a Turn-Based Match";
	default:
		return "Games";
	}
}

} // namespace

// The panel for the top view. Body builds it from top and summary, which RunFrame fills, and the
// buttons send their answers back to the service. The host's closure holds this object's address,
// so it must not be moved or copied; it is made once behind a shared pointer.
struct UIGameViews::Views
{
	explicit Views(Service& service) :
		service(service),
		host([this]
			{ return Body(); })
	{
	}

	UI::View Line(const std::string& left, const std::string& right)
	{
		using namespace UI;
		return HStack(Text(left).font(Font::system(15)), Spacer(), Text(right).font(Font::system(15, FontWeight::semibold)));
	}

	// The rows come from the stored summary, not from a fresh query, so rebuilding the views does
	// not change the figures. The plain View is the service's, UI::View the kit's.
	std::vector<UI::View> Content(const View& view)
	{
		using namespace UI;
		std::vector<UI::View> rows;
		const Player& local = summary.local;
		switch (view.kind)
		{
		case ViewKind::signIn:
			rows.push_back(Text("Sign in as " + local.alias + " to save your scores and play with others.").font(Font::system(15)));
			break;
		case ViewKind::leaderboards:
		case ViewKind::dashboard:
			for (const auto& [id, scores] : summary.leaderboards)
			{
				rows.push_back(Text(id).font(Font::system(17, FontWeight::semibold)));
				// At most the first five scores of each board are listed, in the order the service
				// gave them.
				for (size_t i = 0; i < scores.size() && i < 5; ++i)
				{
					rows.push_back(Line(std::to_string(scores[i].rank) + ".  " + scores[i].player.alias, scores[i].formattedValue));
				}
			}
			if (summary.leaderboards.empty())
			{
				rows.push_back(Text("No scores yet.").font(Font::system(15)));
			}
			break;
		case ViewKind::achievements:
			for (const AchievementDescription& description : summary.descriptions)
			{
				const auto found = summary.achievements.find(description.identifier);
				// An achievement without a progress record counts as 0 percent.
				const double percent = found == summary.achievements.end() ? 0 : found->second.percentComplete;
				// A hidden achievement keeps its title back until there is some progress. At 0.4
				// percent the title already shows, though the figure beside it is cut to a whole
				// number and reads 0%.
				const bool hidden = description.hidden && percent <= 0;
				rows.push_back(Line(hidden ? "Hidden achievement" : description.title, std::to_string(int(percent)) + "%"));
				rows.push_back(ProgressView(percent, 100));
			}
			if (summary.descriptions.empty())
			{
				rows.push_back(Text("This game has no achievements.").font(Font::system(15)));
			}
			break;
		case ViewKind::matchmaker:
		case ViewKind::turnBasedMatchmaker:
			// An invitation takes the place of the player counts; without one, a request for 2 to
			// 4 players reads "Players: 2 to 4".
			rows.push_back(Text(view.invite ? view.invite->sender.alias + " invites you to play." : "Players: " + std::to_string(view.request.minPlayers) + " to " + std::to_string(view.request.maxPlayers)).font(Font::system(15)));
			if (!view.request.inviteMessage.empty())
			{
				rows.push_back(Text("\"" + view.request.inviteMessage + "\"").font(Font::system(15)));
			}
			break;
		default:
			rows.push_back(Text(local.alias + " (" + local.gamePlayerID + ")").font(Font::system(15)));
			break;
		}
		return rows;
	}

	std::vector<UI::View> Buttons(const ShownView& shown)
	{
		using namespace UI;
		std::vector<UI::View> buttons;
		// The actions keep a copy of the id, because they run on a later press, when the ShownView
		// passed in here may be gone.
		const ViewID view = shown.id;
		const auto button = [this](std::string title, std::function<void()> action, ButtonRole role = ButtonRole::none)
		{ return Button(std::move(title), std::move(action), role).frame(FrameSpec{{}, 44.0, {}, infinity, {}, {}, {}}); };
		// No action takes the panel down itself. It tells the service, and the panel changes once
		// RunFrame finds a different view on top of the service's list.
		switch (shown.view.kind)
		{
		case ViewKind::signIn:
			buttons.push_back(button(
				"Not Now", [this, view]
				{ service.cancelView(view); },
				ButtonRole::cancel));
			buttons.push_back(button("Sign In", [this, view]
				{ service.finishView(view); }));
			break;
		case ViewKind::matchmaker:
		case ViewKind::turnBasedMatchmaker:
			buttons.push_back(button(
				"Cancel", [this, view]
				{ service.cancelView(view); },
				ButtonRole::cancel));
			buttons.push_back(button(shown.view.invite ? "Accept" : "Find Players", [this, view]
				{ service.findMatchForView(view); }));
			break;
		default:
			buttons.push_back(button("Done", [this, view]
				{ service.finishView(view); }));
			break;
		}
		return buttons;
	}

	UI::View Body()
	{
		using namespace UI;
		// The root stays in place with nothing to show, as a clear fill; the overlay's own test of
		// top tells it that the panel is inactive.
		if (!top)
		{
			return Fill(Color::clear());
		}
		const FrameSpec wide{{}, {}, {}, infinity, {}, {}, Alignment::leading()};
		std::vector<UI::View> column;
		column.push_back(Text(TitleOf(top->view.kind)).font(Font::system(22, FontWeight::bold)));
		column.push_back(ScrollView(VStack(StackOptions{Alignment::leading(), 8.0}, Content(top->view)).frame(wide)));
		column.push_back(HStack(StackOptions{{}, 12.0}, Buttons(*top)));
		UI::View panel = VStack(StackOptions{Alignment::leading(), 14.0}, std::move(column))
							 .padding(20)
							 .frame(FrameSpec{{}, {}, {}, 420.0, {}, 520.0, {}})
							 .background(Color::whiteColor())
							 .cornerRadius(14)
							 .padding(24);
		return ZStack(Fill(Color::black().opacity(0.45)), std::move(panel));
	}

	Service& service;
	UI::Host host;
	// Not owned. Null until MakeOverlay sets it, and RunFrame checks for that.
	UIWindowOverlay* overlay = nullptr;
	std::optional<ShownView> top;
	// Taken when a different view comes to the top, and kept unchanged while that view stays
	// there.
	Service::Summary summary;
};

// The access point's badge, with a host apart from the panel's so that each is rebuilt and redrawn
// on its own. RunFrame copies the service's state into shown, viewUp and alias, and both Body and
// the overlay's hit test read those copies, so they agree on where the badge is.
struct UIGameViews::Badge
{
	// The badge's side and its distance from the window's edges, in window points, as the
	// access point's coordinates give them.
	static constexpr double kSide = 48;
	static constexpr double kInset = 8;

	explicit Badge(Service& service) :
		service(service),
		host([this]
			{ return Body(); })
	{
	}

	// The badge gives way while one of the service's views is up.
	bool IsShown() const { return shown.active && !viewUp; }

	// Where the badge is in a window of that size (points).
	bool Contains(double x, double y, double width, double height) const
	{
		// In a window of 800 by 600, "bottomTrailing" puts the left edge at 800 - 8 - 48 = 744 and
		// the top at 600 - 8 - 48 = 544. A location that names neither falls back to the leading
		// side and the top. The far edges are exclusive, so x = 792 is outside.
		const double left = shown.location.find("Trailing") != std::string::npos ? width - kInset - kSide : kInset;
		const double top = shown.location.rfind("bottom", 0) == 0 ? height - kInset - kSide : kInset;
		return x >= left && x < left + kSide && y >= top && y < top + kSide;
	}

	UI::View Body()
	{
		using namespace UI;
		if (!IsShown())
		{
			return Fill(Color::clear());
		}
		const bool trailing = shown.location.find("Trailing") != std::string::npos;
		const bool bottom = shown.location.rfind("bottom", 0) == 0;
		const std::string initial = alias.empty() ? std::string("G") : alias.substr(0, 1);
		// The blue circle is 42 points across on a white one of 48, which leaves a white ring 3
		// points wide.
		UI::View badge = ZStack(Circle().fill(Color::whiteColor()).frame(kSide, kSide), Circle().fill(Color::systemBlue()).frame(kSide - 6, kSide - 6),
			Text(initial).font(Font::system(22, FontWeight::bold)).foregroundColor(Color::whiteColor()))
							 .onTapGesture([this]
								 { service.triggerAccessPoint(); });
		std::vector<UI::View> row;
		if (shown.showHighlights)
		{
			// Highlights: the player's name beside the badge, towards the window's middle.
			row.push_back(Text(alias).font(Font::system(15, FontWeight::semibold)).padding(EdgeInsets{6, 12, 6, 12}).background(Capsule().fill(Color::whiteColor())));
		}
		// The badge takes the outer end of the row: after the name on the trailing side, before it
		// on the leading side. Contains expects it there whether or not the name is shown.
		row.insert(trailing ? row.end() : row.begin(), std::move(badge));
		const Alignment corner = bottom ? (trailing ? Alignment::bottomTrailing() : Alignment::bottomLeading())
										: (trailing ? Alignment::topTrailing() : Alignment::topLeading());
		// This padding is the same inset that Contains works with. Change one without the other
		// and presses no longer match the picture.
		return ZStack(StackOptions{corner, 0.0}, Fill(Color::clear()), HStack(StackOptions{{}, 8.0}, std::move(row)).padding(kInset));
	}

	Service& service;
	UI::Host host;
	UIWindowOverlay* overlay = nullptr;
	// What is drawn: the service's access point and whether one of its views is up.
	Service::AccessPoint shown;
	bool viewUp = false;
	std::string alias;
};

// Only a press that begins on the badge is the badge's: the game hears every other event, the
// keys and the wheel among them.
class UIGameViews::BadgeOverlay : public MWindowOverlay
{
public:
	// The parameter is already moved from when fDrawn is built, so fDrawn reads fBadge instead.
	// That needs fBadge to stay declared before fDrawn, as members are initialised in the order of
	// their declaration.
	BadgeOverlay(std::shared_ptr<Badge> badge, SDL_Window* window) :
		fBadge(std::move(badge)),
		fWindow(window),
		fDrawn(fBadge->host, window, [badge = fBadge]
			{ return badge->IsShown(); })
	{
	}

	bool HandleEvent(const SDL_Event& event) override
	{
		switch (event.type)
		{
		case SDL_MOUSEBUTTONDOWN:
		{
			int width = 0, height = 0;
			SDL_GetWindowSize(fWindow, &width, &height);
			// SDL gives the press in the same window coordinates as SDL_GetWindowSize, not in
			// drawable pixels, so it can be compared with the badge's place directly. Returning
			// false leaves the press to the game.
			if (event.button.button != SDL_BUTTON_LEFT || !fBadge->IsShown() || !fBadge->Contains(event.button.x, event.button.y, width, height))
			{
				return false;
			}
			fPressed = true;
			return fDrawn.HandleEvent(event);
		}
		case SDL_MOUSEMOTION:
			// Movement belongs to the badge only while a press that began on it is held; plain
			// hovering goes to the game.
			return fPressed && fDrawn.HandleEvent(event);
		case SDL_MOUSEBUTTONUP:
			// The release is passed on wherever the pointer is by then, even off the badge, so
			// that the kit sees the end of the press it was given. A release whose press began
			// elsewhere is the game's.
			if (!fPressed || event.button.button != SDL_BUTTON_LEFT)
			{
				return false;
			}
			fPressed = false;
			return fDrawn.HandleEvent(event);
		default:
			return false;
		}
	}
	bool NeedsRedraw() const override { return fDrawn.NeedsRedraw(); }
	void Draw(int pixelWidth, int pixelHeight) override { fDrawn.Draw(pixelWidth, pixelHeight); }

	// Lets MakeAccessPointOverlay register the inner overlay, the one that RunFrame marks stale.
	UIWindowOverlay& Drawn() { return fDrawn; }

private:
	std::shared_ptr<Badge> fBadge;
	SDL_Window* fWindow;
	UIWindowOverlay fDrawn;
	bool fPressed = false;
};

UIGameViews::UIGameViews(Service& service) :
	fViews(std::make_shared<Views>(service)),
	fBadge(std::make_shared<Badge>(service))
{
}

UIGameViews::~UIGameViews() = default;

// Copies the service's state into the two roots and rebuilds what changed, the panel first and
// then the badge, which depends on whether a view is up.
void UIGameViews::RunFrame()
{
	const std::vector<ShownView> shown = fViews->service.shownViews();
	// The last view in the list counts as the top one.
	const std::optional<ShownView> top = shown.empty() ? std::nullopt : std::optional<ShownView>(shown.back());
	// An id of 0 stands for no view, so one comparison covers a view coming up (0 to 3), being
	// replaced (3 to 4) and going away (4 to 0). It relies on no real view having the id 0.
	if ((top ? top->id : 0) != (fViews->top ? fViews->top->id : 0))
	{
		fViews->top = top;
		if (top)
		{
			fViews->summary = fViews->service.summary();
		}
		fViews->host.markDirty();
	}
	// Queued work runs before the update, so that what it changes can be part of this frame's
	// views.
	fViews->host.queue().drain();
	if (fViews->host.update() && fViews->overlay)
	{
		fViews->overlay->MarkStale();
	}

	Badge& badge = *fBadge;
	const Service::AccessPoint accessPoint = badge.service.accessPoint();
	const bool viewUp = top.has_value();
	// The badge is marked dirty only when one of these differs from what was last copied, so an
	// idle frame does not ask for a rebuild.
	if (accessPoint.active != badge.shown.active || accessPoint.location != badge.shown.location ||
		accessPoint.showHighlights != badge.shown.showHighlights || viewUp != badge.viewUp)
	{
		badge.shown = accessPoint;
		badge.viewUp = viewUp;
		badge.alias = badge.service.localPlayer().alias;
		badge.host.markDirty();
	}
	badge.host.queue().drain();
	if (badge.host.update() && badge.overlay)
	{
		badge.overlay->MarkStale();
	}
}

// The closure shares ownership of the views, which keeps the host that the overlay refers to alive
// as long as the closure is. The pointer kept in the views is a plain one, so the overlay must
// still exist whenever RunFrame has an update to report.
std::unique_ptr<MWindowOverlay> UIGameViews::MakeOverlay(SDL_Window* window)
{
	auto overlay = std::make_unique<UIWindowOverlay>(fViews->host, window, [views = fViews]
		{ return views->top.has_value(); });
	fViews->overlay = overlay.get();
	return overlay;
}

std::unique_ptr<MWindowOverlay> UIGameViews::MakeAccessPointOverlay(SDL_Window* window)
{
	auto overlay = std::make_unique<BadgeOverlay>(fBadge, window);
	// The badge's host is drawn by the inner overlay, so that is the one to mark stale; the outer
	// one only filters events. The same rule on its lifetime holds as for the panel's overlay.
	fBadge->overlay = &overlay->Drawn();
	return overlay;
}

} // namespace Vyr
