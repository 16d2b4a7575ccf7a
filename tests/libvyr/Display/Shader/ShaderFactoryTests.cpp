/*
 * Checks the factory without drawing anything: how effect names are split, which built-in effects
 * load, how Lua definitions are registered, replaced and undefined, and how data types, shell
 * transforms and vertex extensions reach an effect. The typical path is Define, then NewShader,
 * then a look at the shader's ShaderResource and at the captured log. The log grows until it is
 * cleared, so several tests empty it between steps to keep an old message from deciding a later
 * check.
 */
#include "ShaderFactoryFixture.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_Program.h"
#include "orvane/OrvaneRendererRecords.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace
{

using Vyr::ShaderFactory;
using Vyr::ShaderName;
using Vyr::ShaderResource;

// The Lua type of the private state's kernel-table entry for a built-in or custom effect.
int KernelEntryType(ShaderFactory& factory, const char* table, const char* name)
{
	// This is the factory's own Lua state, not the fixture's L. The two lookups push the table and
	// then the entry, so two values are popped to leave the stack as it was. A missing name gives
	// LUA_TNIL, but the table itself must exist, because indexing nil outside a protected call
	// ends in a Lua panic.
	lua_State* P = factory.GetLuaState();
	lua_getfield(P, LUA_REGISTRYINDEX, table);
	lua_getfield(P, -1, name);
	const int type = lua_type(P, -1);
	lua_pop(P, 2);
	return type;
}

// Copies the array that PushEffectNames leaves on L into a vector, keeping its order. Each string
// is copied before its pop, since the pointer from lua_tostring is only good while the value is on
// the stack.
std::vector<std::string> ListEffects(ShaderFactory& factory, lua_State* L, int category)
{
	factory.PushEffectNames(L, category);
	std::vector<std::string> names;
	for (int i = 1; i <= (int)lua_objlen(L, -1); i++)
	{
		lua_rawgeti(L, -1, i);
		names.push_back(lua_tostring(L, -1));
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return names;
}

TEST(ShaderNames, CategoryWordsAndNames)
{
	struct Case
	{
		const char* text;
		int category;
		const char* name;
	};
	// The split is at the first dot, so "filter.custom.glitter" gives the name "custom.glitter"
	// with its inner dot kept. An unknown category word falls back to kDefault but keeps the name
	// after the dot, while text without a dot, or null, gives kDefault and an empty name.
	const Case cases[] =
		{
			{"filter.blur", ShaderResource::kFilter, "blur"},
			{"filter.custom.glitter", ShaderResource::kFilter, "custom.glitter"},
			{"composite.add", ShaderResource::kComposite, "add"},
			{"generator.random", ShaderResource::kGenerator, "random"},
			{"default.anything", ShaderResource::kDefault, "anything"},
			{"sparkle.blur", ShaderResource::kDefault, "blur"},
			{"nodot", ShaderResource::kDefault, ""},
			{nullptr, ShaderResource::kDefault, ""},
		};
	for (const Case& entry : cases)
	{
		const ShaderName name(entry.text);
		EXPECT_EQ(entry.category, name.fCategory) << (entry.text ? entry.text : "null");
		EXPECT_EQ(entry.name, name.fName) << (entry.text ? entry.text : "null");
	}
	// Category 3 is the last with a word; 4 gives null instead of reading past the end.
	EXPECT_STREQ("generator", ShaderResource::StringForCategory(3));
	EXPECT_EQ(nullptr, ShaderResource::StringForCategory(4));
	EXPECT_EQ(ShaderResource::kDefault, ShaderResource::CategoryForString("default"));
}

TEST(ShaderNames, BuiltInListServesEveryCategory)
{
	// The list holds 67 names at indexes 0 to 66, and an index on either side of that range gives
	// null. Other code can therefore walk it from 0 until null. A name added in the middle shifts
	// the positions checked here.
	EXPECT_STREQ("bloom", ShaderFactory::BuiltInEffectName(0));
	EXPECT_STREQ("color", ShaderFactory::BuiltInEffectName(51));
	EXPECT_STREQ("saturation", ShaderFactory::BuiltInEffectName(57));
	EXPECT_STREQ("sunbeams", ShaderFactory::BuiltInEffectName(66));
	EXPECT_EQ(nullptr, ShaderFactory::BuiltInEffectName(67));
	EXPECT_EQ(nullptr, ShaderFactory::BuiltInEffectName(-1));
	EXPECT_TRUE(ShaderFactory::IsBuiltInEffect(ShaderResource::kFilter, "glow"));
	// False here does not mean that an effect cannot be loaded: composite.multiply is a working
	// effect, which the GL tests draw.
	EXPECT_FALSE(ShaderFactory::IsBuiltInEffect(ShaderResource::kComposite, "multiply"));
	EXPECT_FALSE(ShaderFactory::IsBuiltInEffect(ShaderResource::kDefault, "blur"));
}

TEST_F(ShaderFactoryTest, EveryBuiltInKernelLoads)
{
	// Categories are numbered from 1, so the word for a category sits at category - 1.
	const char* const categories[] = {"filter", "composite", "generator"};
	int count = 0;
	for (int category = 1; category <= 3; category++)
	{
		lua_State* P = factory->GetLuaState();
		lua_getfield(P, LUA_REGISTRYINDEX, (std::string("orvane.kernel.") + categories[category - 1]).c_str());
		std::vector<std::string> names;
		// The names are gathered before any effect is loaded, because NewShader can replace an
		// entry of this same table and works with the same Lua state. The keys must be strings:
		// lua_tostring would convert a number key in place and confuse lua_next.
		for (lua_pushnil(P); lua_next(P, -2); lua_pop(P, 1))
		{
			names.push_back(lua_tostring(P, -2));
		}
		lua_pop(P, 1);
		for (const std::string& name : names)
		{
			std::unique_ptr<Vyr::Shader> shader(factory->NewShader(category, name.c_str()));
			ASSERT_TRUE(shader) << categories[category - 1] << "." << name;
			EXPECT_TRUE(shader->GetResource().IsValid()) << name;
			++count;
		}
	}
	// The total over all three tables. A new built-in kernel changes it here and in the GL test
	// that walks the same tables.
	EXPECT_EQ(89, count);
	// Loading every built-in kernel must not write a single message, not even a warning.
	EXPECT_EQ("", log.text);
}

// Follows what loading leaves behind in the kernel table. An ordinary effect swaps its function
// for a userdata prototype, and later shaders share that prototype's resource. A graph effect
// keeps its function, so its nodes are built anew for each shader.
TEST_F(ShaderFactoryTest, LoadedEffectsKeepTheirPrototypeAndGraphsRebuild)
{
	std::unique_ptr<Vyr::Shader> first(factory->NewShader(ShaderName("filter.blur")));
	std::unique_ptr<Vyr::Shader> second(factory->NewShader(ShaderName("filter.blur")));
	ASSERT_TRUE(first && second);
	// Two shader objects, one resource: anything changed on the resource is seen by both, while
	// each shader can be released on its own.
	EXPECT_NE(first.get(), second.get());
	EXPECT_EQ(first->GetResource().Get(), second->GetResource().Get());
	EXPECT_EQ("blur", first->GetResource()->GetName());
	EXPECT_EQ(LUA_TUSERDATA, KernelEntryType(*factory, "orvane.kernel.filter", "blur"));

	std::unique_ptr<Vyr::Shader> bloom(factory->NewShader(ShaderName("filter.bloom")));
	ASSERT_TRUE(bloom);
	// Still a function after a successful load, unlike the blur entry above.
	EXPECT_EQ(LUA_TFUNCTION, KernelEntryType(*factory, "orvane.kernel.filter", "bloom"));
	EXPECT_TRUE(bloom->IsGraphOutput(bloom.get()));
}

TEST_F(ShaderFactoryTest, DefaultAndColorShaders)
{
	// The name has no dot, so it parses to kDefault with an empty name and leads to the default
	// shader's resource.
	std::unique_ptr<Vyr::Shader> plain(factory->NewShader(ShaderName("default")));
	ASSERT_TRUE(plain);
	EXPECT_EQ(factory->GetDefaultShader()->GetResource().Get(), plain->GetResource().Get());
	// The argument picks one of the resource's program variants; this one differs by a define in
	// its header source, which the kernel text can test for.
	Vyr::Program* program = plain->GetResource()->GetProgram(ShaderResource::kTexCoordXYZ);
	ASSERT_NE(nullptr, program);
	EXPECT_NE(nullptr, strstr(program->GetHeaderSource(), "#define TEX_COORD_Z 1\n"));
	EXPECT_EQ(plain->GetResource().Get(), program->GetShaderResource());

	Vyr::Shader* color = factory->GetColorShader();
	ASSERT_NE(nullptr, color);
	// The colour shader is made once and handed out again. It stays the factory's property, so it
	// is held as a plain pointer here, whereas results of NewShader go into a unique_ptr.
	EXPECT_EQ(color, factory->GetColorShader());
	EXPECT_EQ("color", color->GetResource()->GetName());
	// An unknown effect gives null, not the default shader, so callers have to check.
	EXPECT_EQ(nullptr, factory->NewShader(ShaderName("filter.noSuchEffect")));
}

// The wobble effect supplies only vertex text. Its fragment source must equal the default shader's
// character for character, while its own vertex text is still used.
TEST_F(ShaderFactoryTest, KernelsWithoutFragmentTextUseTheDefaultKernel)
{
	std::unique_ptr<Vyr::Shader> wobble(factory->NewShader(ShaderName("filter.wobble")));
	std::unique_ptr<Vyr::Shader> plain(factory->NewShader(ShaderName("default")));
	ASSERT_TRUE(wobble && plain);
	const Vyr::Program* program = wobble->GetResource()->GetProgram(0);
	EXPECT_STREQ(plain->GetResource()->GetProgram(0)->GetFragmentShaderSource(), program->GetFragmentShaderSource());
	EXPECT_NE(nullptr, strstr(program->GetVertexShaderSource(), "sin( 3.0 * u_TotalTime"));
	// The vertex text reads u_TotalTime, and the resource has to report that the effect depends on
	// time.
	EXPECT_TRUE(wobble->GetResource()->IsTimeDependent());
	EXPECT_FALSE(wobble->UsesUniforms());
}

TEST_F(ShaderFactoryTest, VerboseProgramsCountTheShellLines)
{
	// The fixture's factory was constructed while verbose was still false, so a second factory is
	// built after the flag is set.
	display.verbose = true;
	ShaderFactory verbose(display, Vyr::ProgramHeader(), "glBackend");
	std::unique_ptr<Vyr::Shader> shader(verbose.NewShader(ShaderName("filter.invert")));
	ASSERT_TRUE(shader);
	const Vyr::Program* program = shader->GetResource()->GetProgram(0);
	EXPECT_TRUE(program->IsCompilerVerbose());
	// The bound is loose on purpose: it shows that the shell lines are counted at all without
	// tying the test to the exact length of the shell.
	EXPECT_GT(program->GetVertexShellNumLines(), 40);
	EXPECT_GT(program->GetFragmentShellNumLines(), 40);
}

TEST_F(ShaderFactoryTest, DefinitionRules)
{
	// A definition without a category is refused, and the log names the missing property.
	EXPECT_FALSE(Define("{ name = 'glitter' }"));
	EXPECT_TRUE(log.Contains("ERROR: Could not create custom effect. The 'category' property is missing\n"));

	log.text.clear();
	// Registered, yet the answer is false: the outcome is reported only by the log.
	EXPECT_FALSE(Define("{ category = 'filter', name = 'glitter', fragment = 'P_COLOR vec4 FragmentKernel( P_UV vec2 t ) { return vec4( 0.25 ); }' }"));
	EXPECT_EQ("", log.text);
	// Defined again before any use: the second definition wins.
	Define("{ category = 'filter', name = 'glitter', fragment = 'P_COLOR vec4 FragmentKernel( P_UV vec2 t ) { return vec4( 0.5 ); }' }");
	std::unique_ptr<Vyr::Shader> glitter(factory->NewShader(ShaderName("filter.custom.glitter")));
	ASSERT_TRUE(glitter);
	// Only the second definition returns 0.5, so finding that text shows which of the two was
	// compiled into the program.
	EXPECT_NE(nullptr, strstr(glitter->GetResource()->GetProgram(0)->GetFragmentShaderSource(), "vec4( 0.5 )"));
	EXPECT_EQ("custom.glitter", glitter->GetResource()->GetName());

	// The same name is refused now because NewShader has loaded the effect in between.
	// Redefinition works only up to the first use; after that the name has to be undefined first.
	EXPECT_FALSE(Define("{ category = 'filter', name = 'glitter' }"));
	EXPECT_TRUE(log.Contains("ERROR: Could not create custom effect. An effect (custom.glitter) for category (filter) already exists!\n"));

	// A group takes the place of the "custom" prefix, so this effect is reached as
	// generator.fx.plain. It has no fragment text and still loads.
	Define("{ category = 'generator', group = 'fx', name = 'plain' }");
	std::unique_ptr<Vyr::Shader> plain(factory->NewShader(ShaderName("generator.fx.plain")));
	ASSERT_TRUE(plain);
	EXPECT_EQ(ShaderResource::kGenerator, plain->GetCategory());

	const std::vector<std::string> filters = ListEffects(*factory, L, ShaderResource::kFilter);
	// Guards the loop and the iterator arithmetic below, which would run past the end of a shorter
	// list.
	ASSERT_GT(filters.size(), 67u);
	for (int i = 0; i < 67; i++)
	{
		EXPECT_EQ(ShaderFactory::BuiltInEffectName(i), filters[(size_t)i]);
	}
	// The search starts after the first 67 entries, so a match among the listed built-in names
	// does not count.
	EXPECT_NE(filters.end(), std::find(filters.begin() + 67, filters.end(), "custom.glitter"));
	EXPECT_NE(filters.end(), std::find(filters.begin() + 67, filters.end(), "blur"));
	// 67 listed names, 51 further entries and the custom glitter make 119. The plain effect is a
	// generator and does not appear among the filters.
	EXPECT_EQ(67u + 51u + 1u, filters.size());
	EXPECT_TRUE(ListEffects(*factory, L, ShaderResource::kDefault).empty());
}

// Each bad argument must be refused with one exact message, and a successful undefine must free
// the name without disturbing shaders already handed out.
TEST_F(ShaderFactoryTest, UndefineRules)
{
	struct Case
	{
		const char* chunk;
		const char* message;
	};
	// The cases go from a value that is no string, through an unknown category and a built-in
	// effect, to a custom name that was never defined. "sparkle.blur" is reported for its category
	// although blur is a known filter name.
	const Case cases[] =
		{
			{"return 42", "ERROR: Could not undefine custom effect: name is not a string\n"},
			{"return 'sparkle.blur'", "ERROR: Could not undefine custom effect (sparkle.blur): bad category\n"},
			{"return 'filter.blur'", "ERROR: Could not undefine built-in effect (blur)\n"},
			{"return 'filter.custom.none'", "ERROR: Could not undefine custom effect (custom.none): not found\n"},
		};
	for (const Case& entry : cases)
	{
		log.text.clear();
		Push(entry.chunk);
		EXPECT_FALSE(factory->UndefineEffect(L, -1)) << entry.chunk;
		lua_pop(L, 1);
		// The whole log is compared, not searched, so a second message for the same mistake would
		// fail as well.
		EXPECT_EQ(entry.message, log.text);
	}

	Define("{ category = 'filter', name = 'gone' }");
	// Loads the effect before it is undefined, so that a live shader exists when the definition
	// goes.
	std::unique_ptr<Vyr::Shader> used(factory->NewShader(ShaderName("filter.custom.gone")));
	ASSERT_TRUE(used);
	lua_pushstring(L, "filter.custom.gone");
	EXPECT_TRUE(factory->UndefineEffect(L, -1));
	lua_pop(L, 1);
	EXPECT_EQ(nullptr, factory->NewShader(ShaderName("filter.custom.gone")));
	EXPECT_EQ("custom.gone", used->GetResource()->GetName()) << "shaders handed out keep their resource";
	// The name is free again.
	log.text.clear();
	Define("{ category = 'filter', name = 'gone' }");
	EXPECT_EQ("", log.text);
	std::unique_ptr<Vyr::Shader> again(factory->NewShader(ShaderName("filter.custom.gone")));
	EXPECT_TRUE(again);
}

// Covers how parameter indexes, defaults and types are read from a definition, first for vertex
// parameters and then for uniforms.
TEST_F(ShaderFactoryTest, ParameterLayoutFromTheDefinition)
{
	Define("{ category = 'filter', name = 'both',"
		   " vertexData = { { name = 'high', index = 7, default = 2 }, { name = 'low', index = -2, default = 3 } },"
		   " uniformData = { { name = 'ignored', type = 'vec4', index = 1 } } }");
	std::unique_ptr<Vyr::Shader> both(factory->NewShader(ShaderName("filter.custom.both")));
	ASSERT_TRUE(both);
	EXPECT_TRUE(log.Contains("ERROR: Shader (custom.both) for category (filter) has BOTH vertexData and uniformData, which are mutually exclusive.\n"));
	const ShaderResource& resource = *both->GetResource();
	// With both tables present the vertex data wins, and the uniform table is dropped whole:
	// "ignored" has neither an index nor a type.
	EXPECT_FALSE(resource.UsesUniforms());
	// Indexes are clamped to the four vertex slots 0 to 3, so 7 becomes 3 and -2 becomes 0. The
	// defaults follow the clamped slot: 2 ends up in slot 3 and 3 in slot 0.
	EXPECT_EQ(3, resource.GetDataIndex("high"));
	EXPECT_EQ(0, resource.GetDataIndex("low"));
	EXPECT_EQ(-1, resource.GetDataIndex("ignored"));
	EXPECT_EQ(-1, resource.GetUniformType("ignored"));
	EXPECT_FLOAT_EQ(2.f, both->GetData()->GetVertexValue(3));
	EXPECT_FLOAT_EQ(3.f, both->GetData()->GetVertexValue(0));

	Define("{ category = 'filter', name = 'uniforms', uniformData = { { name = 'tint', type = 'vec3', index = 2, default = { 1, 2, 3 } }, { name = 'level', type = 'scalar', index = 0 } } }");
	std::unique_ptr<Vyr::Shader> uniforms(factory->NewShader(ShaderName("filter.custom.uniforms")));
	ASSERT_TRUE(uniforms);
	EXPECT_TRUE(uniforms->UsesUniforms());
	EXPECT_EQ(2, uniforms->GetResource()->GetDataIndex("tint"));
	EXPECT_EQ(Vyr::Uniform::kVec3, uniforms->GetResource()->GetUniformType("tint"));
	const Vyr::Uniform* tint = uniforms->GetData()->GetUniform(2);
	ASSERT_NE(nullptr, tint);
	// The default { 1, 2, 3 } fills the vector in order, so element 2 holds 3.
	EXPECT_FLOAT_EQ(3.f, tint->GetData()[2]);
	ASSERT_NE(nullptr, uniforms->GetData()->GetUniform(0)) << "a uniform without default is made with the definition";
	std::unique_ptr<Vyr::Shader> clone(uniforms->Clone(nullptr));
	// The addresses must differ while the values agree, so a change to the clone's tint cannot
	// reach the original.
	EXPECT_NE(tint, clone->GetData()->GetUniform(2)) << "clones own their uniforms";
	EXPECT_FLOAT_EQ(3.f, clone->GetData()->GetUniform(2)->GetData()[2]);
}

TEST_F(ShaderFactoryTest, DetailsAndTheirWarnings)
{
	// Only mode and level are usable. A number value is accepted and turned into the string "3",
	// whereas a boolean value, a number key, or a wrong key and value together are each dropped
	// with their own warning.
	Define("{ category = 'filter', name = 'detailed', details = { mode = 'fast', level = 3, [1] = 'x', flag = true, [2] = {} } }");
	std::unique_ptr<Vyr::Shader> shader(factory->NewShader(ShaderName("filter.custom.detailed")));
	ASSERT_TRUE(shader);
	const ShaderResource& resource = *shader->GetResource();
	ASSERT_EQ(2, resource.GetDetailCount());
	// Lua does not fix the order in which a table is walked, so the details are collected by name
	// before they are compared.
	std::map<std::string, std::string> details;
	for (int i = 0; i < resource.GetDetailCount(); i++)
	{
		const char* name = nullptr;
		const char* value = nullptr;
		ASSERT_TRUE(resource.GetDetail(i, name, value));
		details[name] = value;
	}
	EXPECT_EQ("fast", details["mode"]);
	EXPECT_EQ("3", details["level"]);
	const char* name = nullptr;
	const char* value = nullptr;
	// Two details occupy indexes 0 and 1, so index 2 is the first that has to fail.
	EXPECT_FALSE(resource.GetDetail(2, name, value));
	EXPECT_TRUE(log.Contains("Invalid effect details: expected string, but got 'boolean' value (key = flag)"));
	EXPECT_TRUE(log.Contains("Invalid effect details: expected string, but got 'number' key (value = x)"));
	EXPECT_TRUE(log.Contains("Invalid effect details: expected strings, got 'number' key and 'table' value"));

	log.text.clear();
	// Values of the wrong kind, and an unknown data type, cost the effect only that property: it
	// still loads, and the log carries one message for each.
	Define("{ category = 'filter', name = 'odd', details = 5, dataType = 'none', shellTransform = 7 }");
	std::unique_ptr<Vyr::Shader> odd(factory->NewShader(ShaderName("filter.custom.odd")));
	ASSERT_TRUE(odd);
	EXPECT_TRUE(log.Contains("Expected details table, got number"));
	EXPECT_TRUE(log.Contains("No data types registered"));
	EXPECT_TRUE(log.Contains("`shellTransform` expected to be a string, got number"));
}

// Follows data types and shell transforms from registration through use by an effect to removal.
TEST_F(ShaderFactoryTest, RegistriesCheckRecordsAndNames)
{
	OrvaneEffectDataType dataType = {};
	// The size field stands for the version of the record, so a record whose size does not fit is
	// refused before it can be used.
	dataType.size = 95;
	EXPECT_FALSE(factory->RegisterDataType("sparkle", &dataType));
	EXPECT_TRUE(log.Contains("Data Type - invalid binary version for callback structure; size value isn't valid"));
	dataType.size = sizeof(dataType);
	dataType.dataSize = 12;
	dataType.getIndex = [](const char* name) -> int32_t
	{ return 0 == strcmp(name, "glow") ? 1 : -1; };
	EXPECT_TRUE(factory->RegisterDataType("sparkle", &dataType));
	EXPECT_FALSE(factory->RegisterDataType("sparkle", &dataType)) << "the first registration stays";

	OrvaneShellTransform transform = {};
	transform.size = 47;
	EXPECT_FALSE(factory->RegisterShellTransform("rewrite", &transform));
	EXPECT_TRUE(log.Contains("Shell transform - invalid binary version for callback structure; size value isn't valid"));
	transform.size = sizeof(transform);
	EXPECT_TRUE(factory->RegisterShellTransform("rewrite", &transform));

	log.text.clear();
	// The vertex extension was never registered. That alone is logged, and the effect still gets
	// its data type and its transform.
	Define("{ category = 'filter', name = 'typed', dataType = 'sparkle', shellTransform = 'rewrite', vertexExtension = 'missing' }");
	std::unique_ptr<Vyr::Shader> typed(factory->NewShader(ShaderName("filter.custom.typed")));
	ASSERT_TRUE(typed);
	EXPECT_TRUE(log.Contains("No vertex extensions registered"));
	ASSERT_NE(nullptr, typed->GetResource()->GetDataType());
	EXPECT_NE(nullptr, typed->GetResource()->GetShellTransform());
	EXPECT_EQ(12u, typed->GetData()->GetBlockSize());
	// The data type's own getIndex answers 1 for "glow", but the resource reports 5, which places
	// the type's indexes after the four vertex slots. A -1 is passed on as it is and must not be
	// shifted to 3.
	EXPECT_EQ(5, typed->GetResource()->GetDataIndex("glow"));
	EXPECT_EQ(-1, typed->GetResource()->GetDataIndex("dim"));

	EXPECT_TRUE(factory->UnregisterShellTransform("rewrite"));
	EXPECT_EQ(nullptr, typed->GetResource()->GetShellTransform()) << "loaded effects stop using a transform that goes";
	EXPECT_FALSE(factory->UnregisterShellTransform("rewrite"));

	EXPECT_TRUE(factory->UnregisterDataType("sparkle"));
	EXPECT_FALSE(factory->UnregisterDataType("sparkle"));
	log.text.clear();
	// Naming a removed type is logged with its name. The wording differs from the message for a
	// factory where no type had ever been registered.
	Define("{ category = 'filter', name = 'late', dataType = 'sparkle' }");
	std::unique_ptr<Vyr::Shader> late(factory->NewShader(ShaderName("filter.custom.late")));
	EXPECT_TRUE(log.Contains("No data type registered under 'sparkle'"));
}

// An extension is refused for a record of the wrong size or for attributes beyond what the display
// reports, and a registered one is shared with the effects that use it.
TEST_F(ShaderFactoryTest, VertexExtensionsMustFitTheDevice)
{
	// The three attributes differ in the fields that matter below: "wide" has 5 in the fourth,
	// where the others have 1 and 2, and "tile" alone has a last field other than 0.
	const OrvaneVertexExtensionAttribute weight = {"weight", 1, 0, 1, 0, 0};
	const OrvaneVertexExtensionAttribute wide = {"wide", 1, 0, 5, 0, 0};
	const OrvaneVertexExtensionAttribute replicated = {"tile", 1, 0, 2, 0, 2};
	OrvaneVertexExtension extension = {sizeof(OrvaneVertexExtension), 0, 1, &weight};

	OrvaneVertexExtension bad = extension;
	bad.size = 23;
	EXPECT_FALSE(factory->RegisterVertexExtension("bad", &bad));
	EXPECT_TRUE(log.Contains("Data Type - invalid binary version for extension structure; size value isn't valid"));

	OrvaneVertexExtension tooWide = extension;
	tooWide.attributes = &wide;
	EXPECT_FALSE(factory->RegisterVertexExtension("wide", &tooWide));

	// Stays off for the rest of the test. The "weight" extension, whose last field is 0, must
	// still be accepted without divisor support.
	display.support.hasDivisors = false;
	OrvaneVertexExtension divided = extension;
	divided.attributes = &replicated;
	EXPECT_FALSE(factory->RegisterVertexExtension("tile", &divided));

	EXPECT_TRUE(factory->RegisterVertexExtension("weight", &extension));
	EXPECT_FALSE(factory->RegisterVertexExtension("weight", &extension));
	Vyr::FormatExtensionList* list = factory->FindVertexExtension("weight").Get();
	ASSERT_NE(nullptr, list);
	EXPECT_EQ(1u, list->GetAttributeCount());

	Define("{ category = 'filter', name = 'weighted', vertexExtension = 'weight' }");
	std::unique_ptr<Vyr::Shader> weighted(factory->NewShader(ShaderName("filter.custom.weighted")));
	ASSERT_TRUE(weighted);
	// The same pointer, not an equal copy: the effect uses the registered list itself.
	EXPECT_EQ(list, weighted->GetResource()->GetExtensionList());
	EXPECT_TRUE(factory->UnregisterVertexExtension("weight"));
	EXPECT_EQ(nullptr, factory->FindVertexExtension("weight").Get());
	// The registry has let go of the list by now, so this read relies on the resource holding its
	// own share of it.
	EXPECT_EQ(1u, weighted->GetResource()->GetExtensionList()->GetAttributeCount()) << "the resource shares the list";
}

} // namespace
