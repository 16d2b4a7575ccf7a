#pragma once

// The exported C interface through which compiled plug-ins make display objects of the
// fifteen display kinds whose operations run the plug-in's callbacks around the engine's
// own. A plug-in lists the operations it augments as a linked list of method nodes, which
// the engine packs into an immutable method stream; objects reach the callbacks as
// handles valid only while the callback that received them runs.

#include <stddef.h>
#include <stdint.h>

#ifndef ORVANE_EXPORT
#define ORVANE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define ORVANE_OBJECTS_ASSERT(condition, message) static_assert(condition, message)
extern "C"
{
#else
#define ORVANE_OBJECTS_ASSERT(condition, message) _Static_assert(condition, message)
#endif

	struct lua_State;

	// An object as plug-in code sees it; 0 is no object. Valid only during the callback
	// (or the exported call) that gave it out.
	typedef uint64_t OrvaneObjectHandle;

	// The operations a method node augments. Callback arguments always begin with the
	// object's handle and the user data pointer (creation: the handle and a pointer to
	// the user data pointer); the comment lists what follows.
	enum OrvaneObjectsMethodId
	{
		kOrvaneObjectsMethodSkip = 0, // the node is skipped
		kOrvaneObjectsMethodDraw = 1, // plain: renderer handle (void*, for the OrvaneRenderer functions)
		kOrvaneObjectsMethodCanCull = 2, // answer: int* result
		kOrvaneObjectsMethodCanHitTest = 3, // answer: int* result
		kOrvaneObjectsMethodSendMessage = 4, // message: const char* message, const void* data, uint32_t size
		// property: lua_State*, const char* key, int valueIndex, int* handled; the key is null
		// when it is neither a string nor a number
		kOrvaneObjectsMethodSetValueForKey = 5,
		// property: lua_State*, const char* key, int* pushedCount; the key is null when it is
		// not a string (object[1], object[true])
		kOrvaneObjectsMethodValueForKey = 6,
		kOrvaneObjectsMethodFinalize = 7, // single: nothing further
		kOrvaneObjectsMethodAddedToParent = 8, // plain: lua_State*, parent group handle
		kOrvaneObjectsMethodOnBecameOffscreen = 9, // plain: nothing further
		kOrvaneObjectsMethodDidUpdateTransform = 10, // plain: float matrix[6] (a, b, tx, c, d, ty; changes are kept)
		kOrvaneObjectsMethodGetSelfBounds = 11, // plain: float* xMin, float* yMin, float* xMax, float* yMax
		kOrvaneObjectsMethodGetSelfBoundsForAnchor = 12, // plain: as GetSelfBounds
		kOrvaneObjectsMethodHitTest = 13, // answer: float x, float y, int* result
		kOrvaneObjectsMethodCreate = 14, // single: (handle, void** userData) only
		kOrvaneObjectsMethodPrepare = 15, // plain: nothing further
		kOrvaneObjectsMethodRemovedFromParent = 16, // plain: lua_State*, parent group handle
		kOrvaneObjectsMethodRotate = 17, // plain: float deltaDegrees
		kOrvaneObjectsMethodScale = 18, // plain: float sx, float sy, int isNewValue
		kOrvaneObjectsMethodTranslate = 19, // plain: float dx, float dy
		kOrvaneObjectsMethodUpdateTransform = 20, // answer: float parentMatrix[6] (a copy), int* result
		kOrvaneObjectsMethodOnBecomingOnscreen = 21, // plain: nothing further
		kOrvaneObjectsMethodDidInsert = 22, // plain: int isNewChild (groups only)
		kOrvaneObjectsMethodDidRemove = 23, // plain: nothing further (groups only)
		kOrvaneObjectsMethodLast = 23 // the largest id
	};

	// Every callback is stored as this type and called with the signature its method id
	// gives; callbacks return nothing, results travel through the pointers.
	typedef void (*OrvaneObjectsCallback)(void);

	// Operations without a result: ids 1, 8 to 12, 15 to 19 and 21 to 23.
	typedef struct OrvaneObjectsPlainMethod
	{
		OrvaneObjectsCallback before; // before the engine operation; may be null
		OrvaneObjectsCallback after; // after it; may be null
		uint32_t skipEngineOperation; // non-zero: the engine operation does not run
		uint32_t scopePerCall; // non-zero: before and after get handles of their own
	} OrvaneObjectsPlainMethod;

	// Operations answering a boolean through the int result word, which starts at 0: ids 2,
	// 3, 13 and 20.
	typedef struct OrvaneObjectsAnswerMethod
	{
		OrvaneObjectsCallback before;
		OrvaneObjectsCallback after;
		uint32_t skipEngineOperation;
		// The answer returns at once after before when (result != 0) == (earlyReturnValue != 0).
		uint32_t earlyReturnValue;
		uint32_t scopePerCall;
		uint32_t reserved;
	} OrvaneObjectsAnswerMethod;

	// Property writes (id 5) and reads (id 6) of the object from Lua.
	typedef struct OrvaneObjectsPropertyMethod
	{
		OrvaneObjectsCallback before;
		OrvaneObjectsCallback after;
		uint32_t skipEngineOperation;
		uint32_t noEarlyReturn; // non-zero: what before did never ends the operation
		// Reads only: zero ends the read when before pushed values, non-zero when it pushed none.
		uint32_t earlyReturnOnEmpty;
		uint32_t reserved;
	} OrvaneObjectsPropertyMethod;

	// Messages sent to the object (id 4).
	typedef struct OrvaneObjectsMessageMethod
	{
		OrvaneObjectsCallback callback; // may be null
		// Non-zero: the object's handle is made in the sender's innermost scope (the
		// callback is skipped when that scope is full) instead of a scope of its own.
		uint32_t useCallerScope;
		uint32_t reserved;
	} OrvaneObjectsMessageMethod;

	// Finalization (id 7) and creation (id 14).
	typedef struct OrvaneObjectsSingleMethod
	{
		OrvaneObjectsCallback callback; // may be null
	} OrvaneObjectsSingleMethod;

	// One node of a method list: a 16-byte header and the payload of its id. The engine
	// reads only the payload its id has; the list is not read again after a stream is built.
	typedef struct OrvaneObjectsMethod
	{
		const struct OrvaneObjectsMethod* next; // null at the end of the list
		uint16_t methodId; // an OrvaneObjectsMethodId
		uint8_t reserved[6];
		union
		{
			OrvaneObjectsPlainMethod plain;
			OrvaneObjectsAnswerMethod answer;
			OrvaneObjectsPropertyMethod property;
			OrvaneObjectsMessageMethod message;
			OrvaneObjectsSingleMethod single;
		};
	} OrvaneObjectsMethod;

	// The stream argument of the push functions: a method list, or a stream reference.
	typedef struct OrvaneObjectsStream
	{
		union
		{
			const OrvaneObjectsMethod* list; // built into a stream the one new object owns
			int32_t reference; // from OrvaneObjectsBuildMethodStream
		};
		uint32_t isReference; // non-zero: reference is set, not list
		uint32_t reserved;
	} OrvaneObjectsStream;

	ORVANE_OBJECTS_ASSERT(sizeof(OrvaneObjectsPlainMethod) == 24 && offsetof(OrvaneObjectsPlainMethod, after) == 8 &&
			offsetof(OrvaneObjectsPlainMethod, skipEngineOperation) == 16 && offsetof(OrvaneObjectsPlainMethod, scopePerCall) == 20,
		"plain payload layout");
	ORVANE_OBJECTS_ASSERT(sizeof(OrvaneObjectsAnswerMethod) == 32 && offsetof(OrvaneObjectsAnswerMethod, skipEngineOperation) == 16 &&
			offsetof(OrvaneObjectsAnswerMethod, earlyReturnValue) == 20 && offsetof(OrvaneObjectsAnswerMethod, scopePerCall) == 24,
		"answer payload layout");
	ORVANE_OBJECTS_ASSERT(sizeof(OrvaneObjectsPropertyMethod) == 32 && offsetof(OrvaneObjectsPropertyMethod, noEarlyReturn) == 20 &&
			offsetof(OrvaneObjectsPropertyMethod, earlyReturnOnEmpty) == 24,
		"property payload layout");
	ORVANE_OBJECTS_ASSERT(sizeof(OrvaneObjectsMessageMethod) == 16 && offsetof(OrvaneObjectsMessageMethod, useCallerScope) == 8,
		"message payload layout");
	ORVANE_OBJECTS_ASSERT(sizeof(OrvaneObjectsSingleMethod) == 8, "single payload layout");
	ORVANE_OBJECTS_ASSERT(offsetof(OrvaneObjectsMethod, methodId) == 8 && offsetof(OrvaneObjectsMethod, plain) == 16,
		"method node header");
	ORVANE_OBJECTS_ASSERT(sizeof(OrvaneObjectsStream) == 16 && offsetof(OrvaneObjectsStream, isReference) == 8,
		"stream argument layout");

	// Packs a method list into a stream held by a registry reference (luaL_ref), or -1 when
	// the list is refused (the reason is logged). The Lua stack is left as it was.
	ORVANE_EXPORT int OrvaneObjectsBuildMethodStream(struct lua_State* L, const OrvaneObjectsMethod* list);

	// Each makes its kind's object as the display constructor of the same name would from
	// the Lua arguments on the stack ("newCircle" for the circle …), with the stream's
	// callbacks and userData. 1: the new object's table is the only value on the stack;
	// 0: failure, the stack is empty. Errors about the arguments are raised as Lua errors.
	ORVANE_EXPORT int OrvaneObjectsPushCircle(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushContainer(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushEmbossedText(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushEmitter(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushGroup(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushImage(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushImageRect(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushLine(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushMesh(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushPolygon(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushRect(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushRoundedRect(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushSnapshot(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushSprite(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);
	ORVANE_EXPORT int OrvaneObjectsPushText(struct lua_State* L, void* userData, const OrvaneObjectsStream* stream);

	// Handle operations, for use inside callbacks; outside them every one answers 0.
	// 1 when the object's redraw was requested: its scene is drawn in the next frame, also
	// when this is called from the object's own draw callback.
	ORVANE_EXPORT int OrvaneObjectInvalidate(OrvaneObjectHandle object);
	// A slot handle in the innermost scope for GetParent and GetChild to fill, or 0.
	ORVANE_EXPORT OrvaneObjectHandle OrvaneObjectGetAvailableSlot(void);
	// 1 when slot now names the parent group (a slot naming no parent decodes to nothing).
	ORVANE_EXPORT int OrvaneObjectGetParent(OrvaneObjectHandle object, OrvaneObjectHandle slot);
	// 1 when slot now names the child at index (0 is the first).
	ORVANE_EXPORT int OrvaneGroupObjectGetChild(OrvaneObjectHandle group, int32_t index, OrvaneObjectHandle slot);
	// The group's number of children; 0 for a handle that is no group.
	ORVANE_EXPORT int OrvaneGroupObjectGetNumChildren(OrvaneObjectHandle group);
	// Runs the object's message callback, if it has one; 1 when the handle named an object.
	ORVANE_EXPORT int OrvaneObjectSendMessage(OrvaneObjectHandle object, const char* message, const void* data, uint32_t size);

#ifdef __cplusplus
}
#endif
