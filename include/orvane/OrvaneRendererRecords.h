#pragma once

// Records that compiled plug-ins hand to the renderer: custom commands, state blocks
// and vertex-format extensions. Layouts are part of the plug-in contract.

#include <cstdint>

extern "C"
{
	typedef void (*OrvaneCommandReader)(void* commandBuffer, const void* payload, unsigned size);
	typedef void (*OrvaneCommandWriter)(void* commandBuffer, void* destination, const void* source, unsigned size);

	typedef struct OrvaneCommand
	{
		OrvaneCommandReader reader;
		OrvaneCommandWriter writer;
	} OrvaneCommand;

	typedef void (*OrvaneStateBlockCallback)(
		void* commandBuffer, void* renderer, const void* newContents, const void* oldContents,
		unsigned size, int restore, void* userData);

	typedef struct OrvaneStateBlock
	{
		uint32_t blockSize;
		const void* defaultContents;
		void* userData;
		OrvaneStateBlockCallback stateDirty;
		OrvaneStateBlockCallback restore;
		int32_t hasDefault;
	} OrvaneStateBlock;

	typedef struct OrvaneVertexExtensionAttribute
	{
		const char* name;
		uint32_t type;
		uint8_t normalized;
		uint8_t componentCount;
		uint16_t windowSize;
		uint32_t instancesToReplicate;
	} OrvaneVertexExtensionAttribute;

	typedef struct OrvaneVertexExtension
	{
		uint64_t size;
		uint32_t instanceByID;
		uint32_t count;
		const OrvaneVertexExtensionAttribute* attributes;
	} OrvaneVertexExtension;
}
