// Layouts built from vertex-extension definitions, and how geometry and shader lists meet.

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Recording/Vyr_RecordingCommandBuffer.h"
#include "Core/Vyr_String.h"

#include <gtest/gtest.h>

#include <vector>

using Vyr::FormatExtensionList;

namespace
{

// The defaults describe a vertex-rate attribute without a window. In the sizes checked below, a
// type 1 component takes four bytes and a type 0 component one.
OrvaneVertexExtensionAttribute
Attr(const char* name, uint32_t type, uint8_t components, uint32_t divisor = 0, uint16_t window = 0)
{
	return OrvaneVertexExtensionAttribute{name, type, 0, components, window, divisor};
}

struct Built
{
	// The attributes move into the member before the extension points at them, so the array lives
	// as long as the list built from it. Size and data must therefore come from fAttributes, not
	// from the moved-from parameter.
	explicit Built(std::vector<OrvaneVertexExtensionAttribute> attributes, bool byID = false) :
		fAttributes(std::move(attributes))
	{
		const OrvaneVertexExtension extension = {24, byID ? 1U : 0U, (uint32_t)fAttributes.size(), fAttributes.data()};
		fList.Build(nullptr, &extension);
	}

	std::vector<OrvaneVertexExtensionAttribute> fAttributes;
	FormatExtensionList fList;
};

TEST(FormatExtensionList, VertexRateAttributesPackIntoGroupZero)
{
	Built one({Attr("normal", 1, 3)});
	ASSERT_EQ(1u, one.fList.GetGroupCount());
	EXPECT_EQ(0u, one.fList.GetGroups()[0].divisor);
	EXPECT_EQ(1u, one.fList.GetGroups()[0].count);
	EXPECT_EQ(12u, one.fList.GetGroups()[0].stride);
	EXPECT_EQ(1u, one.fList.ExtraVertexCount());
	// The base vertex is 44 bytes, as the null list below shows. The 12 extension bytes cost one
	// whole extra vertex, giving 88.
	EXPECT_EQ(88u, FormatExtensionList::GetVertexSize(&one.fList));

	Built two({Attr("a", 1, 3), Attr("b", 1, 2)});
	EXPECT_EQ(2u, two.fList.GetGroups()[0].count);
	EXPECT_EQ(20u, two.fList.GetGroups()[0].stride);
	// "b" starts after the 3 x 4 bytes of "a", and its own 8 bytes bring the stride to 20.
	EXPECT_EQ(12u, two.fList.GetAttributes()[1].GetOffset());
	EXPECT_EQ(44u, FormatExtensionList::GetVertexSize(nullptr));
}

TEST(FormatExtensionList, InstanceGroupsByDivisorAndVertexRateFirst)
{
	// The input mixes rates and separates the two attributes with divisor 2, so the build has to
	// gather them into one group and move the vertex-rate one to the front.
	Built list({Attr("i2a", 1, 1, 2), Attr("v", 1, 2), Attr("i3", 1, 4, 3), Attr("i2b", 0, 4, 2)});
	ASSERT_EQ(3u, list.fList.GetGroupCount());
	const FormatExtensionList::Group* groups = list.fList.GetGroups();
	EXPECT_EQ(0u, groups[0].divisor);
	EXPECT_EQ(2u, groups[1].divisor);
	EXPECT_EQ(2u, groups[1].count);
	EXPECT_EQ(8u, groups[1].stride); // one float, then four bytes
	EXPECT_EQ(3u, groups[2].divisor);
	EXPECT_EQ(16u, groups[2].stride) << "four components keep their size";

	// Stored group by group: v, i2a, i2b, i3.
	const char* names[] = {"v", "i2a", "i2b", "i3"};
	for (unsigned i = 0; i < 4; i++)
	{
		EXPECT_EQ(Vyr_StringHash32(names[i]), list.fList.GetAttributes()[i].nameHash) << i;
		EXPECT_STREQ(names[i], list.fList.FindNameByAttribute(i, nullptr));
	}
	// Index 2 is i2b: it follows the single float of i2a, and its four one-byte components take 4
	// bytes.
	EXPECT_EQ(4u, list.fList.GetAttributes()[2].GetOffset());
	EXPECT_EQ(4u, list.fList.GetAttributes()[2].GetSize());
	EXPECT_TRUE(list.fList.HasVertexRateData());
	EXPECT_TRUE(list.fList.HasInstanceRateData());
	// The vertex-rate group is not counted, so two of the three groups remain.
	EXPECT_EQ(2u, list.fList.InstanceGroupCount());
	EXPECT_EQ(1, list.fList.FindGroup(2));
	// 99 matches nothing in this list, and the result is the last group's index, not -1.
	EXPECT_EQ(2, list.fList.FindGroup(99));
}

TEST(FormatExtensionList, WindowAttributesSlideOverOneArray)
{
	// One definition with a window of 3 expands into three numbered attributes, each starting one
	// float further into the same array. The group gets divisor 1 although the definition passes
	// 0.
	Built list({Attr("w", 1, 1, 0, 3)});
	ASSERT_EQ(1u, list.fList.GetGroupCount());
	const FormatExtensionList::Group& group = list.fList.GetGroups()[0];
	EXPECT_TRUE(group.IsWindow());
	EXPECT_EQ(1u, group.divisor);
	EXPECT_EQ(3u, group.count);
	const char* names[] = {"w1", "w2", "w3"};
	for (unsigned k = 0; k < 3; k++)
	{
		EXPECT_EQ(k * 4, list.fList.GetAttributes()[k].GetOffset());
		EXPECT_STREQ(names[k], list.fList.FindNameByAttribute(k, nullptr));
	}
	const FormatExtensionList::Attribute* a = &list.fList.GetAttributes()[0];
	EXPECT_EQ(48u, group.GetDataSize(10, a)); // (10 + 3 - 1) x 4
	// 48 bytes do not fit into one 44-byte vertex, so the count rounds up to 2.
	EXPECT_EQ(2u, group.GetVertexCount(10, a));

	FormatExtensionList::Group packed = {4, 1, 8};
	// With divisor 4, ten instances need 10 / 4 rounded up, or 3 entries, of 8 bytes each.
	EXPECT_EQ(24u, packed.GetDataSize(10, nullptr));
}

TEST(FormatExtensionList, FindNameMovesTheNameToTheFront)
{
	Built list({Attr("a", 1, 1), Attr("b", 1, 1), Attr("c", 1, 1)});
	// The lookup returns the attribute's index but also reorders the names, so name positions and
	// attribute indexes no longer agree.
	EXPECT_EQ(2, list.fList.FindName("c"));
	EXPECT_FALSE(list.fList.AreNamesSorted());
	int index = -1;
	EXPECT_STREQ("c", list.fList.FindNameByAttribute(0, &index));
	// Position 0 now holds "c", while the out value still gives its attribute index, 2. SortNames
	// brings "a" back to position 0.
	EXPECT_EQ(2, index);
	list.fList.SortNames();
	EXPECT_STREQ("a", list.fList.FindNameByAttribute(0, nullptr));
	EXPECT_EQ(-1, list.fList.FindName("zz"));
}

TEST(FormatExtensionList, MatchAndCompatibility)
{
	Built geometry({Attr("a", 1, 2), Attr("b", 1, 3)});
	Built same({Attr("a", 1, 2), Attr("b", 1, 3)});
	Built shader({Attr("b", 1, 3)});
	Built missing({Attr("z", 1, 3)});
	EXPECT_TRUE(FormatExtensionList::Match(&geometry.fList, &geometry.fList));
	EXPECT_TRUE(FormatExtensionList::Match(&geometry.fList, &same.fList));
	EXPECT_TRUE(FormatExtensionList::Match(nullptr, nullptr));
	EXPECT_FALSE(FormatExtensionList::Match(&geometry.fList, nullptr));
	EXPECT_FALSE(FormatExtensionList::Match(&geometry.fList, &shader.fList));

	EXPECT_TRUE(FormatExtensionList::Compatible(nullptr, &geometry.fList));
	// The shader list comes first. Geometry may carry more than the shader asks for, here "a", but
	// a name the shader needs and the geometry lacks is refused.
	EXPECT_TRUE(FormatExtensionList::Compatible(&shader.fList, &geometry.fList));
	EXPECT_FALSE(FormatExtensionList::Compatible(&missing.fList, &geometry.fList));
	EXPECT_FALSE(FormatExtensionList::Compatible(&shader.fList, nullptr));

	Built byID({Attr("b", 1, 3)}, true);
	EXPECT_TRUE(byID.fList.IsInstancedByID());
	EXPECT_FALSE(FormatExtensionList::Compatible(&shader.fList, &byID.fList))
		<< "an instanced geometry needs an instanced shader";

	Built instancedGeometry({Attr("b", 1, 3), Attr("i", 1, 1, 1)});
	Built instancedShader({Attr("i", 1, 1, 1)});
	// Only the divisor differs from the geometry's "i", and that alone makes the pair
	// incompatible.
	Built wrongDivisor({Attr("i", 1, 1, 2)});
	EXPECT_TRUE(FormatExtensionList::Compatible(&instancedShader.fList, &instancedGeometry.fList));
	EXPECT_FALSE(FormatExtensionList::Compatible(&wrongDivisor.fList, &instancedGeometry.fList));
}

TEST(FormatExtensionList, ReconcileListsTheShaderAttributesInGeometryLayout)
{
	Built geometry({Attr("v", 1, 2), Attr("i1", 1, 1, 1), Attr("i2", 1, 2, 1), Attr("j", 1, 4, 2)});
	// The shader names its attributes in the reverse of the geometry's order and leaves out two,
	// so positions in the two lists do not correspond.
	Built shader({Attr("j", 1, 4, 2), Attr("i2", 1, 2, 1)});

	Vyr::RecordingCommandBuffer buffer(nullptr);
	FormatExtensionList::ReconcileFormats(nullptr, &buffer, &shader.fList, &geometry.fList, 12);
	// This has to stop the test on failure, because the next line reads the first command.
	ASSERT_EQ(1, buffer.GetCommands().Length());
	const Vyr::RecordedCommand& command = buffer.GetCommands()[0];
	EXPECT_EQ(Vyr::RecordedCommand::kBindVertexFormat, command.op);
	EXPECT_EQ(4, command.args[0]); // geometry attributes
	// The 8 bytes of "v" still cost a whole 44-byte vertex.
	EXPECT_EQ(88, command.args[1]); // 44 + one extension vertex
	EXPECT_EQ(12, command.args[2]);
	EXPECT_EQ(2, command.args[3]); // the shader's two attributes
}

} // namespace
