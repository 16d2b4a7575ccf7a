// Vyr::ObjectsProxy: an engine display object of one kind whose operations also run a
// plug-in's callbacks, as its method stream says, around the engine class's own. The
// display list, the scene and Lua see the engine class; each wrapper that finds no record
// for its method id only runs the engine operation.
#pragma once

#include "Display/Lua/Vyr_ObjectsMethodStream.h"
#include "Display/Lua/Vyr_ObjectsProxyLua.h"
#include "Display/Objects/Vyr_DisplayObjectHandleKinds.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Renderer/Vyr_RendererHandleKinds.h"

#include "orvane/OrvaneObjects.h"

#include <utility>

namespace Vyr
{

// What every proxy adds to its engine class, and the steps its wrappers share.
class ObjectsProxyFields
{
public:
	// The stream and user data the next proxy constructor takes; the pusher sets them
	// just before it calls the display constructor.
	static void SetPending(const uint8_t* stream, void* userData);
	static void ClearPending();
	// True until a proxy constructor took the pending values.
	static bool IsPending();

	struct Handles
	{
		OrvaneObjectHandle object = 0;
		OrvaneObjectHandle argument = 0;
	};

	// Takes the pending values and runs the creation callback for self.
	void Create(DisplayObject& self);
	// The finalize callback; Release afterwards drops the stream the object owns.
	void WillFinalize(DisplayObject& self) const;
	void Release(lua_State* L);
	void SendMessage(DisplayObject& self, const char* message, const void* data, uint32_t size) const;

	const uint8_t* Stream() const { return fStream; }
	void* UserData() const { return fUserData; }
	void SetStreamRef(int ref) { fStreamRef = ref; }

	static Handles Encode(HandleScope& scope, const DisplayObject& self, void* argument, const HandleKind* kind)
	{
		Handles handles;
		handles.object = ToHandle(scope.Encode(const_cast<DisplayObject*>(&self), GetDisplayObjectHandleKind()));
		if (kind)
		{
			handles.argument = ToHandle(scope.Encode(argument, kind));
		}
		return handles;
	}
	// The six floats a, b, tx, c, d, ty callbacks see (the identity written out).
	static void ToFloats(const Matrix& matrix, float floats[6]);
	static Matrix FromFloats(const float floats[6]);
	static OrvaneObjectHandle ToHandle(void* handle) { return OrvaneObjectHandle(reinterpret_cast<uintptr_t>(handle)); }

	// A plain record's steps around engine(); call(callback, handles) makes one call.
	template <class Engine, class Call>
	void Plain(const DisplayObject& self, unsigned id, Engine&& engine, Call&& call, void* argument = nullptr,
		const HandleKind* kind = nullptr) const
	{
		OrvaneObjectsPlainMethod record;
		if (!ObjectsMethodStream::Read(fStream, id, record))
		{
			engine();
			return;
		}
		HandleScope scope;
		Handles handles;
		if (record.before)
		{
			handles = Encode(scope, self, argument, kind);
			call(record.before, handles);
			if (record.scopePerCall)
			{
				scope.End();
			}
		}
		if (!record.skipEngineOperation)
		{
			engine();
		}
		if (record.after)
		{
			if (!record.before || record.scopePerCall)
			{
				handles = Encode(scope, self, argument, kind);
			}
			call(record.after, handles);
		}
	}

	// An answer record's steps: engine() answers the operation, call(callback, handles,
	// result) makes one call.
	template <class Engine, class Call>
	bool Answer(const DisplayObject& self, unsigned id, Engine&& engine, Call&& call) const
	{
		OrvaneObjectsAnswerMethod record;
		if (!ObjectsMethodStream::Read(fStream, id, record))
		{
			return engine();
		}
		HandleScope scope;
		Handles handles;
		int result = 0;
		if (record.before)
		{
			handles = Encode(scope, self, nullptr, nullptr);
			call(record.before, handles, &result);
			if (record.scopePerCall)
			{
				scope.End();
			}
			if ((result != 0) == (record.earlyReturnValue != 0))
			{
				return result != 0;
			}
		}
		if (!record.skipEngineOperation)
		{
			result = engine() ? 1 : 0;
		}
		if (record.after)
		{
			if (!record.before || record.scopePerCall)
			{
				handles = Encode(scope, self, nullptr, nullptr);
			}
			call(record.after, handles, &result);
		}
		return result != 0;
	}

	bool Has(unsigned id) const { return ObjectsMethodStream::Find(fStream, id) != nullptr; }

private:
	// The stream is no longer the object's: later calls find no record.
	void ReleasedStream();

	const uint8_t* fStream = nullptr;
	void* fUserData = nullptr;
	int fStreamRef = -2;
};

// Calls a stored callback with its method's signature.
template <class... Arguments>
void CallObjectsCallback(OrvaneObjectsCallback callback, Arguments... arguments)
{
	reinterpret_cast<void (*)(Arguments...)>(callback)(arguments...);
}

// The template class of each kind: in force while the constructor runs the creation
// callback. Parent is the class of the kind's engine property table.
template <class Base, class Parent>
class ObjectsProxy : public Base
{
public:
	template <class... Arguments>
	explicit ObjectsProxy(Arguments&&... arguments) :
		Base(std::forward<Arguments>(arguments)...)
	{
		fFields.Create(*this);
	}

	ObjectsProxyFields& Fields() { return fFields; }
	const ObjectsProxyFields& Fields() const { return fFields; }

	bool UpdateTransform(const Matrix& parentToContent) override
	{
		// The callbacks see a copy: what they change there never reaches the engine.
		float parent[6];
		ObjectsProxyFields::ToFloats(parentToContent, parent);
		return fFields.Answer(
			*this, kOrvaneObjectsMethodUpdateTransform, [&]
			{ return Base::UpdateTransform(parentToContent); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h, int* r)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), parent, r); });
	}
	void Prepare(const Display& display) override
	{
		fFields.Plain(
			*this, kOrvaneObjectsMethodPrepare, [&]
			{ Base::Prepare(display); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData()); });
	}
	// A Prepare callback may read anything: the group's update must not run it early.
	bool CanPrepareWithTransform() const override
	{
		return Base::CanPrepareWithTransform() && !fFields.Has(kOrvaneObjectsMethodPrepare);
	}
	void Translate(float dx, float dy) override
	{
		fFields.Plain(
			*this, kOrvaneObjectsMethodTranslate, [&]
			{ Base::Translate(dx, dy); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), dx, dy); });
	}
	void Draw(Renderer& renderer) const override
	{
		fFields.Plain(
			*this, kOrvaneObjectsMethodDraw, [&]
			{ Base::Draw(renderer); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), reinterpret_cast<void*>(uintptr_t(h.argument))); },
			&renderer, &RendererHandleKind());
	}
	void GetSelfBounds(Rect& rect) const override { Bounds(kOrvaneObjectsMethodGetSelfBounds, rect, false); }
	void GetSelfBoundsForAnchor(Rect& rect) const override { Bounds(kOrvaneObjectsMethodGetSelfBoundsForAnchor, rect, true); }
	void Finalize(lua_State* L) override
	{
		fFields.WillFinalize(*this);
		Base::Finalize(L);
		fFields.Release(L);
	}
	bool HitTest(float x, float y) override
	{
		return fFields.Answer(
			*this, kOrvaneObjectsMethodHitTest, [&]
			{ return Base::HitTest(x, y); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h, int* r)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), x, y, r); });
	}
	void DidUpdateTransform(Matrix& srcToDst) override
	{
		// Each callback works on a copy that is written back: it may change the matrix.
		auto call = [&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
		{
			float matrix[6];
			ObjectsProxyFields::ToFloats(srcToDst, matrix);
			CallObjectsCallback(c, h.object, fFields.UserData(), matrix);
			srcToDst = ObjectsProxyFields::FromFloats(matrix);
		};
		fFields.Plain(
			*this, kOrvaneObjectsMethodDidUpdateTransform, [&]
			{ Base::DidUpdateTransform(srcToDst); },
			call);
	}
	void Scale(float sx, float sy, bool isNewValue) override
	{
		fFields.Plain(
			*this, kOrvaneObjectsMethodScale, [&]
			{ Base::Scale(sx, sy, isNewValue); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), sx, sy, int(isNewValue)); });
	}
	void Rotate(float deltaDegrees) override
	{
		fFields.Plain(
			*this, kOrvaneObjectsMethodRotate, [&]
			{ Base::Rotate(deltaDegrees); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), deltaDegrees); });
	}
	void OnBecameOffscreen() override
	{
		Notify(kOrvaneObjectsMethodOnBecameOffscreen, [&]
			{ Base::OnBecameOffscreen(); });
	}
	void OnBecomingOnscreen() override
	{
		Notify(kOrvaneObjectsMethodOnBecomingOnscreen, [&]
			{ Base::OnBecomingOnscreen(); });
	}
	bool CanCull() const override
	{
		return Query(kOrvaneObjectsMethodCanCull, [&]
			{ return Base::CanCull(); });
	}
	bool CanHitTest() const override
	{
		return Query(kOrvaneObjectsMethodCanHitTest, [&]
			{ return Base::CanHitTest(); });
	}
	const LuaProxyVTable& GetProxyVTable() const override
	{
		static const LuaObjectsProxyVTable sTable(Parent::Constant(), &FieldsOf);
		return sTable;
	}
	void AddedToParent(lua_State* L, GroupObject* parent) override
	{
		Parented(kOrvaneObjectsMethodAddedToParent, L, parent, [&]
			{ Base::AddedToParent(L, parent); });
	}
	void RemovedFromParent(lua_State* L, GroupObject* parent) override
	{
		Parented(kOrvaneObjectsMethodRemovedFromParent, L, parent, [&]
			{ Base::RemovedFromParent(L, parent); });
	}
	void SendMessage(const char* message, const void* data, uint32_t size) override
	{
		fFields.SendMessage(*this, message, data, size);
	}

protected:
	template <class Engine>
	void Notify(unsigned id, Engine&& engine)
	{
		fFields.Plain(*this, id, engine, [&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData()); });
	}

private:
	static const ObjectsProxyFields& FieldsOf(const LuaProxyOwner& owner)
	{
		return static_cast<const ObjectsProxy&>(owner).fFields;
	}
	void Bounds(unsigned id, Rect& rect, bool forAnchor) const
	{
		fFields.Plain(
			*this, id,
			[&]
			{
				if (forAnchor)
				{
					Base::GetSelfBoundsForAnchor(rect);
				}
				else
				{
					Base::GetSelfBounds(rect);
				}
			},
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), &rect.xMin, &rect.yMin, &rect.xMax, &rect.yMax); });
	}
	template <class Engine>
	bool Query(unsigned id, Engine&& engine) const
	{
		return fFields.Answer(*this, id, engine, [&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h, int* r)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), r); });
	}
	template <class Engine>
	void Parented(unsigned id, lua_State* L, GroupObject* parent, Engine&& engine)
	{
		fFields.Plain(
			*this, id, engine, [&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, fFields.UserData(), L, h.argument); },
			parent,
			GetGroupObjectHandleKind());
	}

	ObjectsProxyFields fFields;
};

// The final class of a kind: the template class with nothing added.
template <class Base, class Parent>
class ObjectsProxyFinal final : public ObjectsProxy<Base, Parent>
{
public:
	using ObjectsProxy<Base, Parent>::ObjectsProxy;
};

// The group's final class also wraps what a group does after each insertion and removal,
// which a container (its own template class) does not.
template <class Parent>
class ObjectsGroupProxy final : public ObjectsProxy<GroupObject, Parent>
{
public:
	using ObjectsProxy<GroupObject, Parent>::ObjectsProxy;

	void DidInsert(bool isNewChild) override
	{
		this->Fields().Plain(
			*this, kOrvaneObjectsMethodDidInsert, [&]
			{ GroupObject::DidInsert(isNewChild); },
			[&](OrvaneObjectsCallback c, const ObjectsProxyFields::Handles& h)
			{ CallObjectsCallback(c, h.object, this->Fields().UserData(), int(isNewChild)); });
	}
	void DidRemove() override
	{
		this->Notify(kOrvaneObjectsMethodDidRemove, [&]
			{ GroupObject::DidRemove(); });
	}
};

} // namespace Vyr
