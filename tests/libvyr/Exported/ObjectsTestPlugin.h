// A plug-in's side of the extension display objects, written in C against the SDK header:
// callbacks that write what they see into a trace and answer as the test sets them to.
#pragma once

#include "orvane/OrvaneObjects.h"

#ifdef __cplusplus
extern "C"
{
#endif

	// Each callback appends its tag ("Translate<" before, "Translate>" after …) and a space.
	extern char gObjectsTrace[8192];
	// What answer callbacks write to the result word, and property reads push.
	extern int gObjectsAnswer;
	// Added to the tx of the matrix a matrix callback sees.
	extern float gObjectsMatrixShift;
	// The creation callback puts this in place of the user data when it is not null.
	extern void* gObjectsReplacementUserData;
	// The handle and user data of the last callback; whether the previous callback's
	// handle still decoded when the last one ran.
	extern OrvaneObjectHandle gObjectsLastHandle;
	extern void* gObjectsLastUserData;
	extern int gObjectsEarlierHandleDecodes;
	// What the parent callback found through the handle operations.
	extern int gObjectsParentChildren;
	extern int gObjectsFirstChildIsSelf;
	// What the message callback received.
	extern uint32_t gObjectsMessageSize;

	void ObjectsTestReset(void);
	// Fills node with the test's callbacks (before and after) for id.
	void ObjectsTestFillNode(OrvaneObjectsMethod* node, uint16_t id);

#ifdef __cplusplus
}
#endif
