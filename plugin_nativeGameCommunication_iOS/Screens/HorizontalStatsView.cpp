/*
 * Lays out one scrolling row whose font sizes and frames are fractions of the view's height, so
 * changing that one value scales the whole row.
 */
#include "HorizontalStatsView.h"

#include "Context.h"
#include "MenuDate.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr const char* displayFace = "Overlock-Black";

} // namespace

View HorizontalStatsView::body(Context& context) const
{
    const Color primary = context.environment().primary();
    const double h = height;
    const auto text = [&](const std::string& shown, double size, double frameHeight, FontWeight weight = FontWeight::regular) {
        return Text(shown).font(Font::custom(displayFace, size).weighted(weight)).foregroundColor(primary).frame(std::nullopt, frameHeight);
    };

    std::vector<View> tiles;
    // The three frames add up to the full height: at 70 they are 14, 45.5 and 10.5. The empty last
    // text stands where the other tiles have their caption.
    tiles.push_back(VStack(StackOptions { Alignment::leading(), 0.0 },
        text(MenuDate::format(now, "EEEE", language), h * 0.18, h * 0.2).opacity(0.65).id("weekday"),
        text(MenuDate::format(now, "MMM d", language), h * 0.55, h * 0.65, FontWeight::black).id("date"),
        text("", h * 0.18, h * 0.15))
                        .padding(EdgeInsets { 0, border, 0, border * 1.5 })
                        .id("today"));
    for (const auto& stat : stats.stats) {
        // Again the parts fill the height, at 70 with 14, 42 and 14. The divider's id is built
        // from the same stat id, so two stats with equal ids would clash twice.
        tiles.push_back(VStack(StackOptions { {}, 0.0 },
            text(stat.title, h * 0.18, h * 0.2).opacity(0.65).id("title"),
            text(stat.stat, h * 0.45, h * 0.6, FontWeight::black).id("stat"),
            text(stat.caption, h * 0.18, h * 0.2).opacity(0.65).id("caption"))
                            .padding(EdgeInsets { 0, 10, 0, 10 })
                            .id(stat.id()));
        tiles.push_back(Fill(primary.opacity(0.2)).frame(1.0, h * 0.8).id(stat.id() + "-divider"));
    }
    return ScrollView(Axis::horizontal, HStack(StackOptions { {}, 10.0 }, std::move(tiles)).frame(std::nullopt, h), false).frame(std::nullopt, h);
}
