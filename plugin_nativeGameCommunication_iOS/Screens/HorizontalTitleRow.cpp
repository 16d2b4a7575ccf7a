#include "HorizontalTitleRow.h"

#include "Context.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr const char* displayFace = "Overlock-Black";

} // namespace

std::string HorizontalTitleRow::ctaText(const std::string& cta)
{
    return cta + " \u276F";
}

View HorizontalTitleRow::body(Context& context) const
{
    const Color primary = context.environment().primary();
    // The link takes at most a third of the screen, so that on a phone the title keeps its line
    // and a long link wraps instead.
    const double linkWidth = context.environment().screenWidth / 3;
    std::vector<View> column;
    if (superTitle)
        column.push_back(Text(*superTitle).font(Font::custom(displayFace, titleFontSize * 0.7)).foregroundColor(primary).opacity(0.5).id("superTitle"));
    column.push_back(Text(title).font(Font::custom(displayFace, titleFontSize)).foregroundColor(primary).id("title"));
    const auto select = ctaSelect;
    // The column takes whatever the link leaves, which pushes the link to the trailing edge.
    return HStack(StackOptions { {}, 0.0 },
        VStack(StackOptions { Alignment::leading(), 0.0 }, std::move(column)).frame(FrameSpec { {}, {}, {}, UI::infinity, {}, {}, Alignment::leading() }),
        Text(ctaText(cta))
            .font(Font::custom(displayFace, titleFontSize * 0.8))
            .foregroundColor(primary)
            .multilineTextAlignment(TextAlignment::trailing)
            .frame(FrameSpec { {}, {}, {}, linkWidth, {}, {}, Alignment::bottomTrailing() })
            .opacity(0.8)
            .onTapGesture([select] {
                if (select)
                    select();
            })
            .id("cta"));
}
