/* The callbacks of every method id, in C, with the signatures the SDK header gives. */
#include "ObjectsTestPlugin.h"

#include "lua.h"

#include <string.h>

/* The callbacks write these and the tests read them, except for the answer, the matrix shift and
   the replacement user data, which the tests set to steer the callbacks. */
char gObjectsTrace[8192];
int gObjectsAnswer;
float gObjectsMatrixShift;
void* gObjectsReplacementUserData;
OrvaneObjectHandle gObjectsLastHandle;
void* gObjectsLastUserData;
/* Holds the outcome of the latest probe, 0 or 1. It is overwritten by each callback that is traced
   and does not add up. */
int gObjectsEarlierHandleDecodes;
/* A count of -1 means that no callback has counted yet, since 0 is a real result for an empty
   group. */
int gObjectsParentChildren;
int gObjectsFirstChildIsSelf;
uint32_t gObjectsMessageSize;

void ObjectsTestReset(void)
{
	/* Ending the string at its first byte is enough, because appending looks for the terminator. */
	gObjectsTrace[0] = '\0';
	gObjectsAnswer = 0;
	gObjectsMatrixShift = 0;
	gObjectsReplacementUserData = NULL;
	gObjectsLastHandle = 0;
	gObjectsLastUserData = NULL;
	gObjectsEarlierHandleDecodes = 0;
	gObjectsParentChildren = -1;
	gObjectsFirstChildIsSelf = 0;
	gObjectsMessageSize = 0;
}

static void Seen(const char* tag, OrvaneObjectHandle handle, void* userData)
{
	/* Invalidating asks for a redraw only: a harmless way to see whether a handle decodes. */
	gObjectsEarlierHandleDecodes = gObjectsLastHandle != 0 && OrvaneObjectInvalidate(gObjectsLastHandle);
	/* Stored after the probe, which therefore tested the handle of the previous callback and not
	   this one's. */
	gObjectsLastHandle = handle;
	gObjectsLastUserData = userData;
	/* The limit is what is left of the buffer less one byte for the terminator, so a trace that is
	   too long is cut off instead of running past the end. */
	strncat(gObjectsTrace, tag, sizeof(gObjectsTrace) - strlen(gObjectsTrace) - 1);
	strncat(gObjectsTrace, " ", sizeof(gObjectsTrace) - strlen(gObjectsTrace) - 1);
}

/* Makes a pair of callbacks whose tags are the name with "<" for before and ">" for after. Tests
   compare these tags literally, so renaming an argument here changes the expected traces. */
#define VYR_PLAIN(name) \
	static void name##Before(OrvaneObjectHandle h, void* ud) \
	{ \
		Seen(#name "<", h, ud); \
	} \
	static void name##After(OrvaneObjectHandle h, void* ud) \
	{ \
		Seen(#name ">", h, ud); \
	}
VYR_PLAIN(Prepare)
VYR_PLAIN(OnBecameOffscreen)
VYR_PLAIN(OnBecomingOnscreen)
VYR_PLAIN(DidRemove)

#define VYR_ANSWER(name) \
	static void name##Before(OrvaneObjectHandle h, void* ud, int* r) \
	{ \
		Seen(#name "<", h, ud); \
		*r = gObjectsAnswer; \
	} \
	static void name##After(OrvaneObjectHandle h, void* ud, int* r) \
	{ \
		Seen(#name ">", h, ud); \
		(void)r; \
	}
VYR_ANSWER(CanCull)
VYR_ANSWER(CanHitTest)

static void DrawBefore(OrvaneObjectHandle h, void* ud, void* renderer)
{
	/* A missing renderer gets a tag of its own, so a test that compares the trace notices it
	   without a separate check. */
	Seen(renderer ? "Draw<" : "Draw<without-renderer", h, ud);
}
static void DrawAfter(OrvaneObjectHandle h, void* ud, void* renderer)
{
	Seen(renderer ? "Draw>" : "Draw>without-renderer", h, ud);
}

static void Message(OrvaneObjectHandle h, void* ud, const char* message, const void* data, uint32_t size)
{
	(void)data;
	/* The name of the message serves as the tag. The bytes are not looked at; their number is kept
	   for the tests. */
	Seen(message, h, ud);
	gObjectsMessageSize = size;
}

static void SetValueBefore(OrvaneObjectHandle h, void* ud, lua_State* L, const char* key, int index, int* handled)
{
	/* The flag is written on both paths: 1 for pluginValue and 0 for each other key, including a
	   null one, which must be ruled out before the comparison. */
	Seen(key ? "Set<" : "Set<null-key", h, ud);
	(void)L;
	(void)index;
	*handled = key && strcmp(key, "pluginValue") == 0;
}
static void SetValueAfter(OrvaneObjectHandle h, void* ud, lua_State* L, const char* key, int index, int* handled)
{
	(void)L, (void)key, (void)index, (void)handled;
	Seen("Set>", h, ud);
}

static void ValueBefore(OrvaneObjectHandle h, void* ud, lua_State* L, const char* key, int* count)
{
	Seen(key ? "Get<" : "Get<null-key", h, ud);
	if (key && strcmp(key, "pluginValue") == 0)
	{
		/* One value goes on the stack and the count grows by one with it. The two must agree, as
		   the count is how the caller learns what was pushed. */
		lua_pushinteger(L, gObjectsAnswer);
		*count += 1;
	}
}
static void ValueAfter(OrvaneObjectHandle h, void* ud, lua_State* L, const char* key, int* count)
{
	(void)L, (void)key, (void)count;
	Seen("Get>", h, ud);
}

static void Finalize(OrvaneObjectHandle h, void* ud)
{
	Seen("Finalize", h, ud);
}

static void Create(OrvaneObjectHandle h, void** ud)
{
	/* The user data is recorded before it may be replaced, so a test sees the old pointer until a
	   later callback runs. */
	Seen("Create", h, *ud);
	if (gObjectsReplacementUserData)
	{
		*ud = gObjectsReplacementUserData;
	}
}

/* Walks to the parent and back to its first child through reserved slots. */
static void Parent(const char* tag, OrvaneObjectHandle h, void* ud, lua_State* L, OrvaneObjectHandle parent)
{
	/* Both slots come from the scope of the running callback, so each call of this function uses
	   up two of its places. */
	OrvaneObjectHandle slot = OrvaneObjectGetAvailableSlot();
	OrvaneObjectHandle child = OrvaneObjectGetAvailableSlot();
	(void)L;
	Seen(tag, h, ud);
	/* Without a parent, or when the walk to it fails, the earlier results stay as they were. */
	if (parent && OrvaneObjectGetParent(h, slot))
	{
		gObjectsParentChildren = OrvaneGroupObjectGetNumChildren(slot);
		/* The child fetched is the last one, at count - 1, so index 1 of two. The result is 1 if
		   that succeeds and the parent handle passed in gives the same count as the one walked to.
		   An empty group asks for index -1, which is refused and gives 0. */
		gObjectsFirstChildIsSelf = OrvaneGroupObjectGetChild(slot, gObjectsParentChildren - 1, child) &&
			OrvaneGroupObjectGetNumChildren(parent) == gObjectsParentChildren;
	}
}
static void AddedBefore(OrvaneObjectHandle h, void* ud, lua_State* L, OrvaneObjectHandle parent)
{
	Parent("Added<", h, ud, L, parent);
}
static void AddedAfter(OrvaneObjectHandle h, void* ud, lua_State* L, OrvaneObjectHandle parent)
{
	Parent("Added>", h, ud, L, parent);
}
static void RemovedBefore(OrvaneObjectHandle h, void* ud, lua_State* L, OrvaneObjectHandle parent)
{
	Parent("Removed<", h, ud, L, parent);
}
static void RemovedAfter(OrvaneObjectHandle h, void* ud, lua_State* L, OrvaneObjectHandle parent)
{
	Parent("Removed>", h, ud, L, parent);
}

static void DidUpdateTransformBefore(OrvaneObjectHandle h, void* ud, float* matrix)
{
	Seen("DidUpdateTransform<", h, ud);
	/* Index 2 is the horizontal offset: a shift of 7 moves an object at x 100 to 107 on the stage.
	   The engine keeps this change. */
	matrix[2] += gObjectsMatrixShift;
}
static void DidUpdateTransformAfter(OrvaneObjectHandle h, void* ud, float* matrix)
{
	(void)matrix;
	Seen("DidUpdateTransform>", h, ud);
}

static void BoundsBefore(OrvaneObjectHandle h, void* ud, float* xMin, float* yMin, float* xMax, float* yMax)
{
	(void)xMin, (void)yMin, (void)xMax, (void)yMax;
	Seen("Bounds<", h, ud);
}
/* Widens what the engine computed by 10 to the right. */
static void BoundsAfter(OrvaneObjectHandle h, void* ud, float* xMin, float* yMin, float* xMax, float* yMax)
{
	(void)xMin, (void)yMin, (void)yMax;
	/* The widening belongs in the after callback, since the engine's numbers are there only once
	   its own computation is done. */
	Seen("Bounds>", h, ud);
	*xMax += 10;
}

static void HitTestBefore(OrvaneObjectHandle h, void* ud, float x, float y, int* r)
{
	(void)x, (void)y;
	Seen("HitTest<", h, ud);
	*r = gObjectsAnswer;
}
static void HitTestAfter(OrvaneObjectHandle h, void* ud, float x, float y, int* r)
{
	(void)x, (void)y, (void)r;
	Seen("HitTest>", h, ud);
}

static void RotateBefore(OrvaneObjectHandle h, void* ud, float degrees)
{
	(void)degrees;
	Seen("Rotate<", h, ud);
}
static void ScaleBefore(OrvaneObjectHandle h, void* ud, float sx, float sy, int isNew)
{
	(void)sx, (void)sy;
	Seen(isNew ? "Scale<set" : "Scale<", h, ud);
}
static void TranslateBefore(OrvaneObjectHandle h, void* ud, float dx, float dy)
{
	(void)dx, (void)dy;
	Seen("Translate<", h, ud);
}
static void TranslateAfter(OrvaneObjectHandle h, void* ud, float dx, float dy)
{
	(void)dx, (void)dy;
	Seen("Translate>", h, ud);
}

/* Moves the parent matrix it sees far away: the engine must not see that. */
static void UpdateTransformBefore(OrvaneObjectHandle h, void* ud, float* parent, int* r)
{
	Seen("UpdateTransform<", h, ud);
	/* The change is made on the horizontal offset, where a leak into the engine would show plainly
	   in the object's stage position. */
	parent[2] += 1000;
	*r = gObjectsAnswer;
}
static void UpdateTransformAfter(OrvaneObjectHandle h, void* ud, float* parent, int* r)
{
	(void)r;
	/* The offset is still 1000 or more if the after callback is given the copy that the before
	   callback changed. This holds while the parent's own offset is not negative. */
	Seen(parent[2] >= 1000 ? "UpdateTransform>copy-kept" : "UpdateTransform>", h, ud);
}

static void DidInsertBefore(OrvaneObjectHandle h, void* ud, int isNewChild)
{
	/* The handle is the group's own, not the child's. The child is already in place by now, so the
	   first insertion counts 1. */
	Seen(isNewChild ? "DidInsert<new" : "DidInsert<moved", h, ud);
	gObjectsParentChildren = OrvaneGroupObjectGetNumChildren(h);
}

/* Expands to two statements and uses a variable called node from around it, so it needs a case or
   a braced body. The casts drop the signatures: the callbacks given must fit the method id. */
#define VYR_SET(field, b, a) \
	node->field.before = (OrvaneObjectsCallback)(b); \
	node->field.after = (OrvaneObjectsCallback)(a)

void ObjectsTestFillNode(OrvaneObjectsMethod* node, uint16_t id)
{
	/* Clears the flags and the link as well, so callers set next and options such as
	   skipEngineOperation after this call. Zero also leaves each callback not assigned below null. */
	memset(node, 0, sizeof(*node));
	node->methodId = id;
	switch (id)
	{
	case kOrvaneObjectsMethodDraw:
		VYR_SET(plain, DrawBefore, DrawAfter);
		break;
	case kOrvaneObjectsMethodCanCull:
		VYR_SET(answer, CanCullBefore, CanCullAfter);
		break;
	case kOrvaneObjectsMethodCanHitTest:
		VYR_SET(answer, CanHitTestBefore, CanHitTestAfter);
		break;
	case kOrvaneObjectsMethodSendMessage:
		node->message.callback = (OrvaneObjectsCallback)Message;
		break;
	case kOrvaneObjectsMethodSetValueForKey:
		VYR_SET(property, SetValueBefore, SetValueAfter);
		break;
	case kOrvaneObjectsMethodValueForKey:
		VYR_SET(property, ValueBefore, ValueAfter);
		break;
	case kOrvaneObjectsMethodFinalize:
		node->single.callback = (OrvaneObjectsCallback)Finalize;
		break;
	case kOrvaneObjectsMethodAddedToParent:
		VYR_SET(plain, AddedBefore, AddedAfter);
		break;
	case kOrvaneObjectsMethodOnBecameOffscreen:
		VYR_SET(plain, OnBecameOffscreenBefore, OnBecameOffscreenAfter);
		break;
	case kOrvaneObjectsMethodDidUpdateTransform:
		VYR_SET(plain, DidUpdateTransformBefore, DidUpdateTransformAfter);
		break;
	case kOrvaneObjectsMethodGetSelfBounds:
	/* Both ids take the same pair of callbacks and share the Bounds tag, so a trace does not tell
	   which of the two was called. */
	case kOrvaneObjectsMethodGetSelfBoundsForAnchor:
		VYR_SET(plain, BoundsBefore, BoundsAfter);
		break;
	case kOrvaneObjectsMethodHitTest:
		VYR_SET(answer, HitTestBefore, HitTestAfter);
		break;
	case kOrvaneObjectsMethodCreate:
		node->single.callback = (OrvaneObjectsCallback)Create;
		break;
	case kOrvaneObjectsMethodPrepare:
		VYR_SET(plain, PrepareBefore, PrepareAfter);
		break;
	case kOrvaneObjectsMethodRemovedFromParent:
		VYR_SET(plain, RemovedBefore, RemovedAfter);
		break;
	case kOrvaneObjectsMethodRotate:
		/* No after callback is given here, nor for Scale and DidInsert, so each call of these
		   leaves a single tag. */
		node->plain.before = (OrvaneObjectsCallback)RotateBefore;
		break;
	case kOrvaneObjectsMethodScale:
		node->plain.before = (OrvaneObjectsCallback)ScaleBefore;
		break;
	case kOrvaneObjectsMethodTranslate:
		VYR_SET(plain, TranslateBefore, TranslateAfter);
		break;
	case kOrvaneObjectsMethodUpdateTransform:
		VYR_SET(answer, UpdateTransformBefore, UpdateTransformAfter);
		break;
	case kOrvaneObjectsMethodOnBecomingOnscreen:
		VYR_SET(plain, OnBecomingOnscreenBefore, OnBecomingOnscreenAfter);
		break;
	case kOrvaneObjectsMethodDidInsert:
		node->plain.before = (OrvaneObjectsCallback)DidInsertBefore;
		break;
	case kOrvaneObjectsMethodDidRemove:
		VYR_SET(plain, DidRemoveBefore, DidRemoveAfter);
		break;
	/* Ids without a case, such as 0 or 24, keep their number and get no callbacks. The tests use
	   such nodes to build lists that must be refused. */
	default:
		break;
	}
}
