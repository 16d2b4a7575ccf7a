// Vyr::DisplayObjectExtensions: the physics record of a display object, made on first use
// and owned by the object; it links the object to its simulation body.
#pragma once

namespace Vyr
{

class DisplayObject;
class MPhysicsBody;

class DisplayObjectExtensions
{
public:
	explicit DisplayObjectExtensions(DisplayObject& owner);
	// The body lets go of the object, unless the object is a stage.
	~DisplayObjectExtensions();

	DisplayObjectExtensions(const DisplayObjectExtensions&) = delete;
	DisplayObjectExtensions& operator=(const DisplayObjectExtensions&) = delete;

	DisplayObject& GetOwner() const { return fOwner; }
	// Not owned: the simulation world owns its bodies.
	MPhysicsBody* GetBody() const { return fBody; }
	void SetBody(MPhysicsBody* body) { fBody = body; }

private:
	DisplayObject& fOwner;
	MPhysicsBody* fBody;
	// Known at creation: the owner's type cannot be asked while it is being destroyed.
	bool fOwnerIsStage;
};

} // namespace Vyr
