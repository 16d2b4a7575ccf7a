/*
 * Builds a multi-pass effect from a Lua table of named nodes. NewGraph reads the definition,
 * BuildGraphNode walks the inputs depth first from the output node and creates their shaders, and
 * the output's own shader is made last. Only then are the inputs connected, by name, so that every
 * user of a node gets the same shader. GraphState carries one build, while fGraphsBuilding spans
 * nested ones to catch an effect that contains itself.
 */
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Renderer/Vyr_DataValue.h"
#include "Core/Vyr_Log.h"
#include "Display/Shader/Vyr_ShaderComposite.h"
#include "Display/Shader/Vyr_ShaderInput.h"
#include "Display/Shader/Vyr_ShaderProxy.h"

#include <map>
#include <set>
#include <string>

namespace Vyr
{

// Lives only during one NewGraph call, whose effectName it refers to. The proxies in paints are
// also in built, and visiting holds just the names on the current path.
struct ShaderFactory::GraphState
{
	DictionaryValue* nodes;
	int stubIndex;
	const std::string& effectName;
	std::map<std::string, SharedPtr<Shader>> built;
	std::map<std::string, SharedPtr<ShaderProxy>> paints;
	std::set<std::string> visiting;
	bool failed;
};

static DictionaryValue*
DictionaryFor(DataValue* value)
{
	return value && DataValue::kDictionary == value->GetKind() ? static_cast<DictionaryValue*>(value) : nullptr;
}

static std::string
StringFor(DictionaryValue* dictionary, const char* key)
{
	return dictionary ? DataValue::GetString(dictionary->GetValueForKey(key)) : std::string();
}

static DictionaryValue*
NodeFor(DictionaryValue* nodes, const std::string& name)
{
	return nodes ? DictionaryFor(nodes->GetValueForKey(name)) : nullptr;
}

// An empty or unloadable effect falls back to a clone of the default shader, so null means that
// there is no default shader either.
ShaderComposite*
ShaderFactory::NewGraphNode(const std::string& effect, int stubIndex)
{
	Shader* shader = effect.empty() ? nullptr : FindOrLoad(ShaderName(effect.c_str()), stubIndex);
	if (!shader && fDefaultShader)
	{
		shader = fDefaultShader->Clone(fAllocator);
	}
	// Every loaded effect, graph outputs and the default effect included, is a composite.
	return static_cast<ShaderComposite*>(shader);
}

void ShaderFactory::BuildGraphNode(GraphState& graph, const std::string& name, bool isInput)
{
	if (graph.failed)
	{
		return;
	}
	// These names are taken before the nodes table is consulted, so a node defined under either
	// one is not built.
	if ("paint1" == name || "paint2" == name)
	{
		SharedPtr<ShaderProxy> proxy(new ShaderProxy(fAllocator));
		proxy->SetTarget(SharedPtr<Shader>(new ShaderInput(fAllocator, 0, name.c_str())));
		graph.paints[name] = proxy;
		graph.built[name] = proxy;
		return;
	}
	// A node that feeds into itself, directly or not, would recurse without end.
	if (graph.visiting.count(name))
	{
		Vyr_Log("ERROR: Could not build effect (%s): its graph has a cycle through node (%s)\n", graph.effectName.c_str(), name.c_str());
		graph.failed = true;
		return;
	}
	graph.visiting.insert(name);
	DictionaryValue* node = NodeFor(graph.nodes, name);
	for (const char* key : {"input1", "input2"})
	{
		const std::string input = StringFor(node, key);
		if (!input.empty())
		{
			BuildGraphNode(graph, input, true);
		}
	}
	// Off the path again, so sharing is no cycle: if a and b both take c, then c is built twice
	// and the later shader is kept for both.
	graph.visiting.erase(name);
	if (isInput && !graph.failed)
	{
		// Reached again: the later shader takes the place of the earlier one, which goes.
		Shader* shader = NewGraphNode(StringFor(node, "effect"), graph.stubIndex);
		if (!shader)
		{
			graph.failed = true;
			return;
		}
		graph.built[name] = SharedPtr<Shader>(shader);
	}
}

Shader*
ShaderFactory::NewGraph(int graphIndex, int stubIndex, const std::string& effectName)
{
	if (fGraphsBuilding.count(effectName))
	{
		Vyr_Log("ERROR: Could not build effect (%s): it contains itself\n", effectName.c_str());
		return nullptr;
	}
	DictionaryValue definition(fL, graphIndex);
	GraphState graph = {DictionaryFor(definition.GetValueForKey("nodes")), stubIndex, effectName, {}, {}, {}, false};
	const std::string outputName = StringFor(&definition, "output");

	fGraphsBuilding.insert(effectName);
	// Passing false keeps the output's shader out of built, where the parent loop below would make
	// it its own parent.
	BuildGraphNode(graph, outputName, false);
	ShaderComposite* output = graph.failed ? nullptr : NewGraphNode(StringFor(NodeFor(graph.nodes, outputName), "effect"), stubIndex);
	fGraphsBuilding.erase(effectName);
	if (!output)
	{
		return nullptr;
	}

	// An output without inputs skips the wiring and gets no named nodes, but is still marked as a
	// graph.
	if (!graph.built.empty())
	{
		const std::vector<std::string> keys = graph.nodes ? graph.nodes->GetKeys() : std::vector<std::string>();
		for (const std::string& key : keys)
		{
			const bool isOutput = key == outputName;
			// Nodes that the output does not depend on were never built, and paint entries are
			// proxies that must not be cast to ShaderComposite.
			if (!isOutput && (!graph.built.count(key) || graph.paints.count(key)))
			{
				continue;
			}
			ShaderComposite* node = isOutput ? output : static_cast<ShaderComposite*>(graph.built[key].Get());
			DictionaryValue* table = NodeFor(graph.nodes, key);
			int index = 0;
			for (const char* inputKey : {"input1", "input2"})
			{
				const std::string input = StringFor(table, inputKey);
				const auto found = graph.built.find(input);
				if (found != graph.built.end())
				{
					node->SetInput(index, found->second);
					output->AddNode(input, found->second.Get());
				}
				// Counts missing inputs too, so a node with only input2 fills slot 1.
				++index;
			}
		}
		output->AddNode(outputName, output);
		for (auto& entry : graph.built)
		{
			if (!entry.second->GetParent())
			{
				entry.second->SetParent(output);
			}
		}
		for (int i = 0; i < 2; i++)
		{
			const auto found = graph.paints.find(0 == i ? "paint1" : "paint2");
			if (found != graph.paints.end())
			{
				output->SetPaintProxy(i, found->second);
			}
		}
	}
	output->MarkAsGraph();
	return output;
}

} // namespace Vyr
