// Vyr::HitTestObject: one record of the tree of display objects under a point; while
// it lives its object is marked as in a hit list, so removal parks it instead of freeing it.
#pragma once

#include <cstdint>

namespace Vyr
{

class DisplayObject;

class HitTestObject
{
public:
	HitTestObject(DisplayObject& target, HitTestObject* parent);
	virtual ~HitTestObject();

	HitTestObject(const HitTestObject&) = delete;
	HitTestObject& operator=(const HitTestObject&) = delete;

	// Takes ownership; the newest child comes first.
	void Prepend(HitTestObject* child);

	DisplayObject& Target() const { return fTarget; }
	HitTestObject* Parent() const { return fParent; }
	HitTestObject* FirstChild() const { return fFirstChild; }
	HitTestObject* NextSibling() const { return fNextSibling; }
	int32_t NumChildren() const { return fNumChildren; }

private:
	DisplayObject& fTarget;
	HitTestObject* fParent;
	HitTestObject* fFirstChild;
	HitTestObject* fNextSibling;
	int32_t fNumChildren;
};

} // namespace Vyr
