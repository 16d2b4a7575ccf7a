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
    // Both texts keep one line: on a narrow phone the link takes at most 38 % of the screen
    // and each text shrinks a little rather than wrap.
    const double linkWidth = context.environment().screenWidth * 0.38;
    constexpr double shrinkFloor = 0.7;
    std::vector<View> column;
    if (superTitle)
        column.push_back(Text(*superTitle).font(Font::custom(displayFace, titleFontSize * 0.7)).foregroundColor(primary).opacity(0.5).lineLimit(1).minimumScaleFactor(shrinkFloor).id("superTitle"));
    column.push_back(Text(title).font(Font::custom(displayFace, titleFontSize)).foregroundColor(primary).lineLimit(1).minimumScaleFactor(shrinkFloor).id("title"));
    const auto select = ctaSelect;
    // The column takes whatever the link leaves, which pushes the link to the trailing edge.
    return HStack(StackOptions { {}, 0.0 },
        VStack(StackOptions { Alignment::leading(), 0.0 }, std::move(column)).frame(FrameSpec { {}, {}, {}, UI::infinity, {}, {}, Alignment::leading() }),
        Text(ctaText(cta))
            .font(Font::custom(displayFace, titleFontSize * 0.8))
            .foregroundColor(primary)
            .lineLimit(1)
            .minimumScaleFactor(shrinkFloor)
            .frame(FrameSpec { {}, {}, {}, linkWidth, {}, {}, Alignment::bottomTrailing() })
            .opacity(0.8)
            .onTapGesture([select] {
                if (select)
                    select();
            })
            .id("cta"));
}
