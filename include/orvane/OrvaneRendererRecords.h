#pragma once

// Records that compiled plug-ins hand to the renderer and its effects: custom commands,
// state blocks, vertex-format extensions, effect data types, effect details and shell
// transforms. Layouts are part of the plug-in contract.

#include <stdint.h>

#ifdef __cplusplus
#define ORVANE_RECORDS_ASSERT(condition, message) static_assert(condition, message)
extern "C"
{
#else
#define ORVANE_RECORDS_ASSERT(condition, message) _Static_assert(condition, message)
#endif

	struct lua_State;

	// A command's reader runs while the command stream is replayed, with the payload the
	// writer put into the stream when the command was issued.
	typedef void (*OrvaneCommandReader)(void* commandBuffer, const void* payload, unsigned size);
	typedef void (*OrvaneCommandWriter)(void* commandBuffer, void* destination, const void* source, unsigned size);

	typedef struct OrvaneCommand
	{
		OrvaneCommandReader reader;
		// Null: the payload's bytes are copied.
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
		// Must be 24, the size of the record.
		uint64_t size;
		uint32_t instanceByID;
		uint32_t count;
		const OrvaneVertexExtensionAttribute* attributes;
	} OrvaneVertexExtension;

	// A plug-in's effect data type: callbacks around drawing and a private data block with
	// its own named parameters (96 bytes).
	typedef struct OrvaneEffectDataType
	{
		uint32_t size;
		uint32_t reserved0;
		const void* reserved1;
		void (*onDetach)(void* shader, void* data);
		void (*onPrepare)(void* shader, void* data, void* renderData, int width, int height, int programSlot);
		int32_t drawsItself;
		uint32_t reserved2;
		void (*onBeforeDraw)(void* shader, void* data, void* renderer, void* renderData);
		void (*onAfterDraw)(void* shader, void* data, void* renderer, void* renderData);
		int32_t (*getIndex)(const char* name);
		int32_t (*getData)(struct lua_State* L, int index, void* data, int* hadError);
		int (*setData)(struct lua_State* L, int index, int valueIndex, void* data, int* invalidate, int* hadError);
		uint32_t dataSize;
		uint32_t reserved3;
		const void* reserved4;
	} OrvaneEffectDataType;

	// One of an effect's details, as its definition lists them.
	typedef struct OrvaneEffectDetail
	{
		const char* name;
		const char* value;
	} OrvaneEffectDetail;

	// What a shell transform's begin callback is given for one shader stage.
	typedef struct OrvaneShellTransformParams
	{
		const char* stage;
		const char** sources;
		const char** names;
		const OrvaneEffectDetail* details;
		void* userData;
		uint32_t count;
		uint32_t detailCount;
	} OrvaneShellTransformParams;

	typedef const char** (*OrvaneShellTransformBegin)(const OrvaneShellTransformParams* params, void* workspace, void* hook);
	typedef void (*OrvaneShellTransformFinish)(void* workspace, void* hook);
	typedef void (*OrvaneShellTransformProgramDestroy)(void* hook);

	// Rewrites a program's shader text before it is compiled (48 bytes).
	typedef struct OrvaneShellTransform
	{
		// Must be 48, the size of the record.
		uint64_t size;
		uint32_t workspaceSize;
		uint32_t reserved;
		OrvaneShellTransformBegin begin;
		OrvaneShellTransformFinish finish;
		OrvaneShellTransformProgramDestroy programDestroy;
		void* userData;
	} OrvaneShellTransform;

	ORVANE_RECORDS_ASSERT(sizeof(OrvaneCommand) == 16, "the command record is 16 bytes");
	ORVANE_RECORDS_ASSERT(sizeof(OrvaneVertexExtension) == 24, "the vertex extension record is 24 bytes");
	ORVANE_RECORDS_ASSERT(sizeof(OrvaneEffectDataType) == 96, "the effect data type record is 96 bytes");
	ORVANE_RECORDS_ASSERT(sizeof(OrvaneShellTransform) == 48, "the shell transform record is 48 bytes");

#ifdef __cplusplus
}
#endif
