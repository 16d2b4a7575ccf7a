// Vyr::DisplayPath: the part of a drawable that owns its paints and its geometry, and
// brings the geometry up to date each frame, only for the stages marked dirty.
#pragma once

namespace Vyr
{

class DisplayObject;
class Geometry;
class LuaUserdataProxy;
class Matrix;
class MLuaUserdataAdapter;
class Renderer;
struct Rect;
struct RenderData;

class DisplayPath
{
public:
	DisplayPath();
	virtual ~DisplayPath();

	DisplayPath(const DisplayPath&) = delete;
	DisplayPath& operator=(const DisplayPath&) = delete;

	virtual void Update(RenderData& fill, const Matrix& toContent) = 0;
	virtual void UpdateResources(Renderer& renderer) const = 0;
	virtual void Translate(float dx, float dy) = 0;
	virtual void GetSelfBounds(Rect& out) const = 0;

	DisplayObject* GetObserver() const { return fObserver; }
	virtual void SetObserver(DisplayObject* observer) { fObserver = observer; }
	const MLuaUserdataAdapter* GetAdapter() const { return fAdapter; }
	void SetAdapter(const MLuaUserdataAdapter* adapter) { fAdapter = adapter; }
	LuaUserdataProxy* GetProxy() const { return fProxies ? fProxies->fPath : nullptr; }
	void SetProxy(LuaUserdataProxy* proxy);
	// The extended-data userdata of the fill or the stroke geometry, made on first read.
	LuaUserdataProxy* GetExtensionProxy(bool isFill) const { return fProxies ? fProxies->fExtensions[isFill ? 1 : 0] : nullptr; }
	void SetExtensionProxy(bool isFill, LuaUserdataProxy* proxy);

protected:
	// Hands the geometry to the observer's scene, which frees it once the renderer is
	// done; a geometry that never reached a scene is deleted at once.
	void ReleaseGeometry(Geometry* geometry) const;
	void InvalidateObserver(unsigned bits) const;

	DisplayObject* fObserver;
	const MLuaUserdataAdapter* fAdapter;

private:
	// Only paths a script reads have userdata: the record is made with the first.
	struct Proxies
	{
		LuaUserdataProxy* fPath = nullptr;
		LuaUserdataProxy* fExtensions[2] = {nullptr, nullptr};
	};

	Proxies& EnsureProxies();

	Proxies* fProxies;
};

} // namespace Vyr
