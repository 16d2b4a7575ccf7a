/*
 * Gives the renderer tests a renderer that records its commands, along with named resources to
 * draw with, and turns the recorded commands into short strings. A test makes geometry with
 * MakeGeometry, wraps it with Data, inserts it between BeginFrame and EndFrame, and compares
 * Frame() with the list it expects. The names map links the two halves: an object registered by
 * Name appears by that name in the text. Draws still pending are missing from the list until
 * something flushes them, such as EndFrame.
 */
#pragma once

// A recording renderer with a few resources, and a readable form of what it recorded.

#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Recording/Vyr_RecordingRenderer.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_Uniform.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class RendererFixture : public ::testing::Test
{
protected:
	RendererFixture() :
		renderer(nullptr),
		program(nullptr),
		program2(nullptr),
		texture(nullptr, 8, 4, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear),
		texture2(nullptr, 16, 16, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear),
		mask(nullptr, 4, 4, Vyr::kTextureFormatAlpha, Vyr::kTextureFilterLinear),
		maskMatrix(nullptr, Vyr::Uniform::kMat3)
	{
		Name(&program, "program");
		Name(&program2, "program2");
		Name(&texture, "texture");
		Name(&texture2, "texture2");
		Name(&mask, "mask");
		Name(&maskMatrix, "maskMatrix");
	}

	void Name(const void* object, const std::string& name) { names[object] = name; }

	// Vertices get x as their own number and y alternating between 0 and 1, so a test can tell
	// which source vertex ended up where. The fixture owns the result, and the pointer stays valid
	// until the test ends, even as the vector grows.
	Vyr::Geometry* MakeGeometry(Vyr::Geometry::_Mode mode, unsigned vertices, bool storedOnGPU = false)
	{
		auto geometry = std::make_unique<Vyr::Geometry>(nullptr, mode, vertices, 0, storedOnGPU);
		for (unsigned i = 0; i < vertices; i++)
		{
			geometry->GetVertexData()[i].Zero();
			geometry->GetVertexData()[i].SetPos((float)i, (float)(i % 2));
		}
		geometry->SetVerticesUsed(vertices);
		geometries.push_back(std::move(geometry));
		return geometries.back().get();
	}

	// Without a program the fixture's own is used, while a missing fill stays null.
	Vyr::RenderData Data(Vyr::Geometry* geometry, Vyr::Texture* fill = nullptr, Vyr::Program* withProgram = nullptr)
	{
		Vyr::RenderData data;
		data.fGeometry = geometry;
		data.fProgram = withProgram ? withProgram : &program;
		data.fFillTexture0 = fill;
		return data;
	}

	void BeginFrame() { renderer.BeginFrame(1.f, 0.016f, nullptr, 1.f, 1.f); }

	std::string Describe(const Vyr::RecordedCommand& command) const
	{
		using Op = Vyr::RecordedCommand;
		std::string text = Op::NameForOp(command.op);
		auto found = names.find(command.object);
		// An object without a name adds nothing, so a batch taken by the renderer prints as a bare
		// command.
		if (command.object && found != names.end())
		{
			text += " " + found->second;
		}
		switch (command.op)
		{
		case Op::kBindTexture:
		case Op::kBindUniform:
		case Op::kBindProgram:
		case Op::kSetBlendEnabled:
		case Op::kSetBlendEquation:
		case Op::kBindInstancing:
			text += " " + std::to_string(command.args[0]);
			break;
		case Op::kDraw:
		case Op::kDrawIndexed:
		case Op::kBindVertexFormat:
			text += " " + std::to_string(command.args[0]) + " " + std::to_string(command.args[1]) + " " + std::to_string(command.args[2]);
			break;
		case Op::kSetBlendFunction:
			text += " " + std::to_string(command.blend.fSrcColor) + " " + std::to_string(command.blend.fDstColor) + " " + std::to_string(command.blend.fSrcAlpha) + " " + std::to_string(command.blend.fDstAlpha);
			break;
		// Other commands print their name alone, so a wrong viewport size, for example, would not
		// show in a comparison.
		default:
			break;
		}
		return text;
	}

	// The commands recorded so far, starting after the frame set-up of BeginFrame.
	std::vector<std::string> Recorded(const Vyr::Array<Vyr::RecordedCommand>& commands, int skip) const
	{
		std::vector<std::string> result;
		// A skip beyond the recorded length gives an empty list.
		for (int i = skip; i < commands.Length(); i++)
		{
			result.push_back(Describe(commands[i]));
		}
		return result;
	}

	// BeginFrame records three uniform binds, the user-uniform reset and three blend commands.
	static constexpr int kFrameSetUp = 7;

	std::vector<std::string> Frame() const { return Recorded(renderer.Back().GetCommands(), kFrameSetUp); }

protected:
	// Members are destroyed in reverse order, so the renderer outlives the resources and
	// geometries declared below it.
	Vyr::RecordingRenderer renderer;
	Vyr::Program program;
	Vyr::Program program2;
	Vyr::TextureBitmap texture;
	Vyr::TextureBitmap texture2;
	Vyr::TextureBitmap mask;
	Vyr::Uniform maskMatrix;
	std::vector<std::unique_ptr<Vyr::Geometry>> geometries;
	std::map<const void*, std::string> names;
};
