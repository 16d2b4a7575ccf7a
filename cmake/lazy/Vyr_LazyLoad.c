/* The loader behind the lazy stubs (vyr_lazy_stubs.py): on the first call into a library it is
 * opened and every slot of its table pointed at the function of that name. */
#include <dlfcn.h>
#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

static pthread_mutex_t sLoading = PTHREAD_MUTEX_INITIALIZER;

/* A function the library built against had and the one installed lacks. */
static void Missing(void)
{
	fprintf(stderr, "orvane: a function is missing from an installed library (see above)\n");
	abort();
}

__attribute__((visibility("hidden"))) void vyr_lazy_load(const char* soname, const char* const* names, void** table, size_t count, int* loaded)
{
	pthread_mutex_lock(&sLoading);
	if (!*loaded)
	{
		void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
		if (!handle)
		{
			fprintf(stderr, "orvane: cannot load %s: %s\n", soname, dlerror());
			abort();
		}
		for (size_t i = 0; i < count; ++i)
		{
			void* function = dlsym(handle, names[i]);
			if (!function)
			{
				fprintf(stderr, "orvane: %s has no %s\n", soname, names[i]);
				function = (void*)Missing;
			}
			__atomic_store_n(&table[i], function, __ATOMIC_RELEASE);
		}
		*loaded = 1;
	}
	pthread_mutex_unlock(&sLoading);
}
