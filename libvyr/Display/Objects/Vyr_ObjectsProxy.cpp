/*
 * Holds the part of a plug-in proxy that does not depend on the engine class. A method stream and
 * its user data wait in a pending slot until the next proxy is constructed; Create moves them into
 * the object, and the later callbacks look up their records in that stream. Each callback receives
 * the object as a handle encoded in a scope, not as a pointer.
 */
#include "Display/Objects/Vyr_ObjectsProxy.h"

namespace Vyr
{

namespace
{

// What an object runs with when it was made without a stream, or after it let its own go:
// no records, so every wrapper only runs the engine operation.
const uint8_t kNoMethods[1] = {0};

const uint8_t* sPendingStream = nullptr;
void* sPendingUserData = nullptr;

} // namespace

void ObjectsProxyFields::SetPending(const uint8_t* stream, void* userData)
{
	sPendingStream = stream;
	sPendingUserData = userData;
}

void ObjectsProxyFields::ClearPending()
{
	SetPending(nullptr, nullptr);
}

void ObjectsProxyFields::ToFloats(const Matrix& matrix, float floats[6])
{
	const Matrix& m = matrix.IsIdentity() ? Matrix(1, 0, 0, 0, 1, 0) : matrix;
	floats[0] = m.a;
	floats[1] = m.b;
	floats[2] = m.tx;
	floats[3] = m.c;
	floats[4] = m.d;
	floats[5] = m.ty;
}

Matrix ObjectsProxyFields::FromFloats(const float floats[6])
{
	Matrix matrix(floats[0], floats[1], floats[2], floats[3], floats[4], floats[5]);
	// The counterpart of ToFloats: exact identity values become a matrix marked as identity again.
	if (matrix.a == 1 && matrix.b == 0 && matrix.tx == 0 && matrix.c == 0 && matrix.d == 1 && matrix.ty == 0)
	{
		matrix.SetIdentity();
	}
	return matrix;
}

bool ObjectsProxyFields::IsPending()
{
	return sPendingStream != nullptr;
}

void ObjectsProxyFields::Create(DisplayObject& self)
{
	fStream = sPendingStream ? sPendingStream : kNoMethods;
	fUserData = sPendingUserData;
	// Emptied before the callback runs, so a proxy constructed inside it does not take the same
	// stream.
	ClearPending();
	OrvaneObjectsSingleMethod record;
	if (ObjectsMethodStream::Read(fStream, kOrvaneObjectsMethodCreate, record) && record.callback)
	{
		HandleScope scope;
		// Passes the address of fUserData, so the callback can replace the value that later
		// callbacks receive.
		CallObjectsCallback(record.callback, ToHandle(scope.Encode(&self, GetDisplayObjectHandleKind())), &fUserData);
	}
}

void ObjectsProxyFields::WillFinalize(DisplayObject& self) const
{
	OrvaneObjectsSingleMethod record;
	if (ObjectsMethodStream::Read(fStream, kOrvaneObjectsMethodFinalize, record) && record.callback)
	{
		HandleScope scope;
		CallObjectsCallback(record.callback, ToHandle(scope.Encode(&self, GetDisplayObjectHandleKind())), fUserData);
	}
}

void ObjectsProxyFields::SendMessage(DisplayObject& self, const char* message, const void* data, uint32_t size) const
{
	OrvaneObjectsMessageMethod record;
	if (!ObjectsMethodStream::Read(fStream, kOrvaneObjectsMethodSendMessage, record) || !record.callback)
	{
		return;
	}
	if (record.useCallerScope)
	{
		// Here the handle goes into the innermost scope already open; with no such scope, or no
		// handle, the message is dropped.
		HandleScope* caller = HandleScope::Innermost();
		void* handle = caller ? caller->Encode(&self, GetDisplayObjectHandleKind()) : nullptr;
		if (handle)
		{
			CallObjectsCallback(record.callback, ToHandle(handle), fUserData, message, data, size);
		}
		return;
	}
	HandleScope scope;
	CallObjectsCallback(record.callback, ToHandle(scope.Encode(&self, GetDisplayObjectHandleKind())), fUserData,
		message, data, size);
}

void ObjectsProxyFields::ReleasedStream()
{
	// An empty stream instead of null keeps later lookups valid: they find no record.
	fStream = kNoMethods;
	fStreamRef = -2;
}

} // namespace Vyr
