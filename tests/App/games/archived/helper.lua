return { greeting = "hello from an archived module" }
