// Vyr::RuntimeGuard: brackets one entry from the host into Lua with the platform's
// begin and end hooks, and collects orphaned display objects on the way out.
#pragma once

namespace Vyr
{

class Runtime;

class RuntimeGuard
{
public:
	explicit RuntimeGuard(Runtime& runtime);
	~RuntimeGuard();

	RuntimeGuard(const RuntimeGuard&) = delete;
	RuntimeGuard& operator=(const RuntimeGuard&) = delete;

private:
	Runtime& fRuntime;
};

} // namespace Vyr
