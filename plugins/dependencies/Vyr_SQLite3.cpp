// Statements never call back into Lua from inside libsqlite3: exec and the row iterators
// step statements themselves, so a script error never unwinds through the library.

#include "Vyr_SQLite3.h"

#include <sqlite3.h>

#include <cstring>

namespace
{

// These names are the registry keys of the metatables and also what luaL_checkudata compares, so
// registration, creation and checking must share them.
constexpr const char kDatabaseMetatable[] = "sqlite3 database";
constexpr const char kStatementMetatable[] = "sqlite3 statement";

// The Lua userdata for a connection. A null handle means closed; the userdata itself lives on
// until Lua collects it.
struct Database
{
	sqlite3* handle;
};

// The Lua userdata for a prepared statement. A null handle means finalized, and Finalize is what
// sets it.
struct Statement
{
	sqlite3_stmt* handle;
};

// Raises a Lua error for any other kind of value but accepts a closed connection, which close,
// isopen, __tostring and __gc must be able to handle.
Database* CheckDatabase(lua_State* L, int index)
{
	return static_cast<Database*>(luaL_checkudata(L, index, kDatabaseMetatable));
}

// For methods that need a live connection: a closed one raises a Lua error, so the pointer
// returned is not null.
sqlite3* CheckOpenDatabase(lua_State* L, int index)
{
	Database* database = CheckDatabase(L, index);
	if (!database->handle)
	{
		luaL_argerror(L, index, "attempt to use closed sqlite database");
	}
	return database->handle;
}

Statement* CheckStatement(lua_State* L, int index)
{
	return static_cast<Statement*>(luaL_checkudata(L, index, kStatementMetatable));
}

// The statement counterpart of CheckOpenDatabase: a finalized statement raises an argument error
// instead of reaching the library as null.
sqlite3_stmt* CheckOpenStatement(lua_State* L, int index)
{
	Statement* statement = CheckStatement(L, index);
	if (!statement->handle)
	{
		luaL_argerror(L, index, "attempt to use closed sqlite statement");
	}
	return statement->handle;
}

// A method answering what the library says of an open connection or statement, as an integer.
template <typename Handle, Handle (*Check)(lua_State*, int), int (*Query)(Handle)>
int PushIntegerOf(lua_State* L)
{
	lua_pushinteger(L, Query(Check(L, 1)));
	return 1;
}

// The library function is a template argument, so each query becomes a plain lua_CFunction of its
// own that fits in a method table without upvalues.
template <int (*Query)(sqlite3*)>
constexpr lua_CFunction kDatabaseInteger = PushIntegerOf<sqlite3*, CheckOpenDatabase, Query>;

template <int (*Query)(sqlite3_stmt*)>
constexpr lua_CFunction kStatementInteger = PushIntegerOf<sqlite3_stmt*, CheckOpenStatement, Query>;

// Hands the handle over to Lua: the metatable carries __gc, so a connection the script never
// closes is closed on collection.
void PushDatabase(lua_State* L, sqlite3* handle)
{
	Database* database = static_cast<Database*>(lua_newuserdata(L, sizeof(Database)));
	database->handle = handle;
	luaL_getmetatable(L, kDatabaseMetatable);
	lua_setmetatable(L, -2);
}

// The statement keeps its connection's userdata alive through its environment.
void PushStatement(lua_State* L, sqlite3_stmt* handle, int databaseIndex)
{
	Statement* statement = static_cast<Statement*>(lua_newuserdata(L, sizeof(Statement)));
	statement->handle = handle;
	luaL_getmetatable(L, kStatementMetatable);
	lua_setmetatable(L, -2);
	// The index is read after the userdata and this table were pushed, so it must count from the
	// bottom of the stack; callers pass 1. A negative index would pick another value.
	lua_createtable(L, 1, 0);
	lua_pushvalue(L, databaseIndex);
	lua_rawseti(L, -2, 1);
	lua_setfenv(L, -2);
}

// Pushes exactly one value whatever the column's type, NULL becoming nil; PushRow relies on this
// when it counts results or stores into a table.
void PushColumn(lua_State* L, sqlite3_stmt* statement, int column)
{
	switch (sqlite3_column_type(statement, column))
	{
	case SQLITE_INTEGER:
		lua_pushinteger(L, lua_Integer(sqlite3_column_int64(statement, column)));
		break;
	case SQLITE_FLOAT:
		lua_pushnumber(L, sqlite3_column_double(statement, column));
		break;
	case SQLITE_TEXT:
	case SQLITE_BLOB:
	{
		// The bytes are fetched before their length, the order SQLite asks for, and pushed with
		// that length so that embedded zeros survive.
		const void* bytes = sqlite3_column_blob(statement, column);
		lua_pushlstring(L, static_cast<const char*>(bytes), size_t(sqlite3_column_bytes(statement, column)));
		break;
	}
	default:
		lua_pushnil(L);
		break;
	}
}

// Returns SQLite's result code, except for a table, function or other unsupported type, which
// raises a Lua error. A missing argument binds NULL just as nil does.
int BindValue(lua_State* L, sqlite3_stmt* statement, int parameter, int index)
{
	switch (lua_type(L, index))
	{
	case LUA_TNONE:
	case LUA_TNIL:
		return sqlite3_bind_null(statement, parameter);
	case LUA_TBOOLEAN:
		return sqlite3_bind_int(statement, parameter, lua_toboolean(L, index));
	case LUA_TNUMBER:
	{
		lua_Number number = lua_tonumber(L, index);
		sqlite3_int64 integer = sqlite3_int64(number);
		// The bounds are 2^53 either way, within which a double holds every whole number exactly.
		// So 3.0 is bound as the integer 3, while 3.5 is cut to 3, no longer equals the original
		// and is bound as a double.
		if (number >= -9007199254740992.0 && number <= 9007199254740992.0 && lua_Number(integer) == number)
		{
			return sqlite3_bind_int64(statement, parameter, integer);
		}
		return sqlite3_bind_double(statement, parameter, number);
	}
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* text = lua_tolstring(L, index, &length);
		// SQLITE_TRANSIENT makes SQLite take its own copy. The statement may be stepped long after
		// this call, when Lua could already have collected the string.
		return sqlite3_bind_text(statement, parameter, text, int(length), SQLITE_TRANSIENT);
	}
	default:
		return luaL_argerror(L, index, "incompatible type for a statement parameter");
	}
}

// Clears the handle after finalizing, so an explicit finalize followed by collection releases the
// statement once; the second call finds null and answers SQLITE_OK.
int Finalize(Statement* statement)
{
	int code = SQLITE_OK;
	if (statement->handle)
	{
		code = sqlite3_finalize(statement->handle);
		statement->handle = nullptr;
	}
	return code;
}

// sqlite3.open(path) and sqlite3.open_memory(): the connection, or nil, message and code.
int OpenWith(lua_State* L, const char* path)
{
	sqlite3* handle = nullptr;
	int code = sqlite3_open_v2(path, &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
	if (code != SQLITE_OK)
	{
		lua_pushnil(L);
		// A failed open usually still yields a handle that holds the message; without one, the
		// text comes from the code alone. lua_pushstring copies the message, so it must run before
		// the handle is closed below.
		lua_pushstring(L, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
		lua_pushinteger(L, code);
		sqlite3_close_v2(handle);
		return 3;
	}
	PushDatabase(L, handle);
	return 1;
}

int Open(lua_State* L)
{
	return OpenWith(L, luaL_checkstring(L, 1));
}

int OpenMemory(lua_State* L)
{
	return OpenWith(L, ":memory:");
}

int Complete(lua_State* L)
{
	lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
	return 1;
}

int Version(lua_State* L)
{
	lua_pushstring(L, sqlite3_libversion());
	return 1;
}

// Answers the library's code, or SQLITE_OK when the connection was already closed, so closing
// twice raises no error.
int DatabaseClose(lua_State* L)
{
	Database* database = CheckDatabase(L, 1);
	int code = SQLITE_OK;
	if (database->handle)
	{
		// Statements still open keep the connection until they are finalized.
		code = sqlite3_close_v2(database->handle);
		database->handle = nullptr;
	}
	lua_pushinteger(L, code);
	return 1;
}

int DatabaseIsOpen(lua_State* L)
{
	lua_pushboolean(L, CheckDatabase(L, 1)->handle != nullptr);
	return 1;
}

int DatabaseErrorMessage(lua_State* L)
{
	lua_pushstring(L, sqlite3_errmsg(CheckOpenDatabase(L, 1)));
	return 1;
}

// Rowids are 64-bit, so the value goes out as a Lua number and not through the int-sized helper
// used for the other queries.
int DatabaseLastInsertRowid(lua_State* L)
{
	lua_pushnumber(L, lua_Number(sqlite3_last_insert_rowid(CheckOpenDatabase(L, 1))));
	return 1;
}

// Prepares argument 2 on the connection; on failure the statement is null and nothing is left to finalize.
int PrepareArgument(lua_State* L, sqlite3* database, sqlite3_stmt*& statement)
{
	size_t length = 0;
	const char* sql = luaL_checklstring(L, 2, &length);
	statement = nullptr;
	// The null last argument discards the tail: only the first statement of the text is compiled,
	// unlike exec, which walks through all of it.
	int code = sqlite3_prepare_v2(database, sql, int(length), &statement, nullptr);
	if (code != SQLITE_OK || !statement)
	{
		sqlite3_finalize(statement);
		statement = nullptr;
	}
	return code;
}

int DatabasePrepare(lua_State* L)
{
	sqlite3* database = CheckOpenDatabase(L, 1);
	sqlite3_stmt* statement = nullptr;
	int code = PrepareArgument(L, database, statement);
	if (!statement)
	{
		lua_pushnil(L);
		// Empty or comment-only SQL compiles to no statement yet reports SQLITE_OK. SQLITE_MISUSE
		// replaces that code so that a nil result does not come with a success code.
		lua_pushinteger(L, code == SQLITE_OK ? SQLITE_MISUSE : code);
		return 2;
	}
	PushStatement(L, statement, 1);
	return 1;
}

// Calls the exec callback (udata, columns, values, names) protected; false when it asks to stop.
bool CallRowCallback(lua_State* L, sqlite3_stmt* statement, bool& failed)
{
	int columns = sqlite3_column_count(statement);
	// Copies the function and udata from slots 3 and 4, which DatabaseExec has fixed with
	// lua_settop. The copies are consumed by the call, leaving the originals for the next row.
	lua_pushvalue(L, 3);
	lua_pushvalue(L, 4);
	lua_pushinteger(L, columns);
	lua_createtable(L, columns, 0);
	lua_createtable(L, columns, 0);
	for (int i = 0; i < columns; ++i)
	{
		if (sqlite3_column_type(statement, i) == SQLITE_NULL)
		{
			lua_pushnil(L);
		}
		else
		{
			// The callback gets values as text, so an integer column holding 42 arrives as the
			// string "42".
			lua_pushstring(L, reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
		}
		// With the value on top, the names table is at -2 and the values table at -3. Once the
		// value is stored and the name pushed, the names table is again at -2. A NULL column
		// leaves its slot nil, which is why the column count is passed too.
		lua_rawseti(L, -3, i + 1);
		lua_pushstring(L, sqlite3_column_name(statement, i));
		lua_rawseti(L, -2, i + 1);
	}
	if (lua_pcall(L, 4, 1, 0) != 0)
	{
		// The error message stays on top of the stack, where DatabaseExec raises it after
		// finalizing the statement.
		failed = true;
		return false;
	}
	// Only a number other than 0 stops the run; nil, false, true or no result lets it continue.
	bool stop = lua_isnumber(L, -1) && lua_tointeger(L, -1) != 0;
	lua_pop(L, 1);
	return !stop;
}

// db:exec(sql [, callback [, udata]]): runs every statement of sql; the result code.
int DatabaseExec(lua_State* L)
{
	sqlite3* database = CheckOpenDatabase(L, 1);
	const char* sql = luaL_checkstring(L, 2);
	bool hasCallback = !lua_isnoneornil(L, 3);
	if (hasCallback)
	{
		luaL_checktype(L, 3, LUA_TFUNCTION);
	}
	// Pads or trims the arguments to exactly four, so that an omitted udata reads as nil at slot 4
	// and surplus arguments are dropped.
	lua_settop(L, 4);
	int code = SQLITE_OK;
	while (sql && *sql && code == SQLITE_OK)
	{
		sqlite3_stmt* statement = nullptr;
		const char* rest = nullptr;
		code = sqlite3_prepare_v2(database, sql, -1, &statement, &rest);
		sql = rest;
		// Text with nothing left to compile, such as trailing spaces, gives SQLITE_OK and no
		// statement; the loop ends and that code is the answer.
		if (code != SQLITE_OK || !statement)
		{
			break;
		}
		bool failed = false;
		for (;;)
		{
			code = sqlite3_step(statement);
			if (code != SQLITE_ROW)
			{
				break;
			}
			if (hasCallback && !CallRowCallback(L, statement, failed))
			{
				// A stop asked for by the callback is reported as SQLITE_ABORT, which also ends
				// the outer loop, so the statements after this one do not run.
				code = SQLITE_ABORT;
				break;
			}
		}
		// Must come before lua_error, which does not return: raising first would leave the
		// statement unfinalized.
		sqlite3_finalize(statement);
		if (failed)
		{
			return lua_error(L);
		}
		if (code == SQLITE_DONE)
		{
			// SQLITE_DONE is the normal end of one statement; it is turned into SQLITE_OK because
			// the outer loop goes on, and exec reports success, only with that code.
			code = SQLITE_OK;
		}
	}
	lua_pushinteger(L, code);
	return 1;
}

// Row iterators over a statement; the kind decides the shape of each row.
enum RowKind
{
	kRowArray,
	kRowNamed,
	kRowUnpacked,
};

// Returns the number of Lua values pushed, which callers pass on as their own result count: one
// per column when unpacked, otherwise a single table.
int PushRow(lua_State* L, sqlite3_stmt* statement, RowKind kind)
{
	int columns = sqlite3_column_count(statement);
	if (kind == kRowUnpacked)
	{
		// Lua guarantees a C function only 20 free stack slots, and the unpacked shape needs one
		// for each column. The table shapes hold one column value at a time.
		luaL_checkstack(L, columns, "too many columns");
		for (int i = 0; i < columns; ++i)
		{
			PushColumn(L, statement, i);
		}
		return columns;
	}
	lua_createtable(L, kind == kRowArray ? columns : 0, kind == kRowNamed ? columns : 0);
	for (int i = 0; i < columns; ++i)
	{
		PushColumn(L, statement, i);
		if (kind == kRowArray)
		{
			lua_rawseti(L, -2, i + 1);
		}
		else
		{
			// Columns that share a name overwrite each other, the last one winning, and a NULL
			// column leaves its key absent.
			lua_setfield(L, -2, sqlite3_column_name(statement, i));
		}
	}
	return 1;
}

// Upvalues: the statement userdata, the row kind, and whether the iterator owns the statement.
int RowIterator(lua_State* L)
{
	Statement* statement = static_cast<Statement*>(lua_touserdata(L, lua_upvalueindex(1)));
	RowKind kind = RowKind(lua_tointeger(L, lua_upvalueindex(2)));
	bool owned = lua_toboolean(L, lua_upvalueindex(3));
	// Reached when the iterator is called again after an owned statement ended, or when the script
	// finalized its own statement midway. Returning no values ends a for loop.
	if (!statement || !statement->handle)
	{
		return 0;
	}
	int code = sqlite3_step(statement->handle);
	if (code == SQLITE_ROW)
	{
		return PushRow(L, statement->handle, kind);
	}
	// An owned statement is of no further use after its last row and is finalized at once. One
	// that belongs to the script is only reset, which keeps its bound values and lets it be run
	// again.
	if (owned)
	{
		Finalize(statement);
	}
	else
	{
		sqlite3_reset(statement->handle);
	}
	if (code != SQLITE_DONE)
	{
		return luaL_error(L, "%s", sqlite3_errmsg(sqlite3_db_handle(statement->handle)));
	}
	return 0;
}

// The closure holds the statement userdata as an upvalue, so the statement cannot be collected
// while the iterator is reachable.
void PushRowIterator(lua_State* L, int statementIndex, RowKind kind, bool owned)
{
	lua_pushvalue(L, statementIndex);
	lua_pushinteger(L, kind);
	lua_pushboolean(L, owned);
	lua_pushcclosure(L, RowIterator, 3);
}

int DatabaseRowsOfKind(lua_State* L, RowKind kind)
{
	sqlite3* database = CheckOpenDatabase(L, 1);
	sqlite3_stmt* statement = nullptr;
	PrepareArgument(L, database, statement);
	if (!statement)
	{
		return luaL_error(L, "%s", sqlite3_errmsg(database));
	}
	PushStatement(L, statement, 1);
	// The statement was just pushed, so the top of the stack is its index. It is owned because the
	// script only ever receives the iterator; if a loop breaks off early, __gc finalizes the
	// statement.
	PushRowIterator(L, lua_gettop(L), kind, true);
	return 1;
}

int DatabaseToString(lua_State* L)
{
	Database* database = CheckDatabase(L, 1);
	lua_pushfstring(L, "sqlite database (%s)", database->handle ? "open" : "closed");
	return 1;
}

int DatabaseFinalizer(lua_State* L)
{
	Database* database = CheckDatabase(L, 1);
	if (database->handle)
	{
		sqlite3_close_v2(database->handle);
		database->handle = nullptr;
	}
	return 0;
}

int StatementFinalize(lua_State* L)
{
	lua_pushinteger(L, Finalize(CheckStatement(L, 1)));
	return 1;
}

int StatementIsOpen(lua_State* L)
{
	lua_pushboolean(L, CheckStatement(L, 1)->handle != nullptr);
	return 1;
}

// Parameters count from 1, whereas get_value counts columns from 0. Leaving out the value binds
// NULL.
int StatementBind(lua_State* L)
{
	sqlite3_stmt* statement = CheckOpenStatement(L, 1);
	int parameter = int(luaL_checkinteger(L, 2));
	luaL_argcheck(L, parameter >= 1 && parameter <= sqlite3_bind_parameter_count(statement), 2,
		"parameter index out of range");
	lua_pushinteger(L, BindValue(L, statement, parameter, 3));
	return 1;
}

int StatementBindValues(lua_State* L)
{
	sqlite3_stmt* statement = CheckOpenStatement(L, 1);
	// Slot 1 is the statement itself. Explicit nils count, so bind_values(1, nil, "x") gives 3 and
	// fits a statement with three parameters.
	int count = lua_gettop(L) - 1;
	if (count != sqlite3_bind_parameter_count(statement))
	{
		return luaL_error(L, "incorrect number of parameters to bind (%d given, %d to bind)", count,
			sqlite3_bind_parameter_count(statement));
	}
	for (int i = 1; i <= count; ++i)
	{
		int code = BindValue(L, statement, i, i + 1);
		if (code != SQLITE_OK)
		{
			// Stops at the first failure and returns its code; the parameters before it keep their
			// new values.
			lua_pushinteger(L, code);
			return 1;
		}
	}
	lua_pushinteger(L, SQLITE_OK);
	return 1;
}

// Parameters named :name, @name or $name take table.name; unnamed ones take table[i].
int StatementBindNames(lua_State* L)
{
	sqlite3_stmt* statement = CheckOpenStatement(L, 1);
	luaL_checktype(L, 2, LUA_TTABLE);
	int count = sqlite3_bind_parameter_count(statement);
	for (int i = 1; i <= count; ++i)
	{
		const char* name = sqlite3_bind_parameter_name(statement, i);
		if (name && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
		{
			// SQLite returns the name with its prefix, so one character is skipped. For "VALUES
			// (:a, ?)" the first parameter takes table.a and the second table[2]; a missing entry
			// is nil and binds NULL.
			lua_getfield(L, 2, name + 1);
		}
		else
		{
			lua_rawgeti(L, 2, i);
		}
		int code = BindValue(L, statement, i, lua_gettop(L));
		// Popped on success and failure alike, so the stack does not grow with the number of
		// parameters.
		lua_pop(L, 1);
		if (code != SQLITE_OK)
		{
			lua_pushinteger(L, code);
			return 1;
		}
	}
	lua_pushinteger(L, SQLITE_OK);
	return 1;
}

// Columns count from 0, as in the C interface.
int StatementGetValue(lua_State* L)
{
	sqlite3_stmt* statement = CheckOpenStatement(L, 1);
	int column = int(luaL_checkinteger(L, 2));
	luaL_argcheck(L, column >= 0 && column < sqlite3_column_count(statement), 2, "index out of range");
	PushColumn(L, statement, column);
	return 1;
}

// The names form a Lua array from 1, so names[1] belongs to the column that get_value reads with
// index 0.
int StatementGetNames(lua_State* L)
{
	sqlite3_stmt* statement = CheckOpenStatement(L, 1);
	int columns = sqlite3_column_count(statement);
	lua_createtable(L, columns, 0);
	for (int i = 0; i < columns; ++i)
	{
		lua_pushstring(L, sqlite3_column_name(statement, i));
		lua_rawseti(L, -2, i + 1);
	}
	return 1;
}

int StatementValuesOfKind(lua_State* L, RowKind kind)
{
	return PushRow(L, CheckOpenStatement(L, 1), kind);
}

int StatementRowsOfKind(lua_State* L, RowKind kind)
{
	// Checked here so that a finalized statement raises an error at the call; the iterator itself
	// would just end without rows. Iteration goes on from wherever the statement stands, as
	// nothing resets it first.
	CheckOpenStatement(L, 1);
	PushRowIterator(L, 1, kind, false);
	return 1;
}

int StatementFinalizer(lua_State* L)
{
	Finalize(CheckStatement(L, 1));
	return 0;
}

// The same method for each shape of row.
template <int (*OfKind)(lua_State*, RowKind), RowKind kind>
int WithKind(lua_State* L)
{
	return OfKind(L, kind);
}

// Serves as both metatable and method table, so __gc and __tostring sit beside the ordinary
// methods. The null entry ends the list for luaL_register.
const luaL_Reg kDatabaseMethods[] = {
	{"close", DatabaseClose},
	{"isopen", DatabaseIsOpen},
	{"errcode", kDatabaseInteger<sqlite3_errcode>},
	{"error_code", kDatabaseInteger<sqlite3_errcode>},
	{"errmsg", DatabaseErrorMessage},
	{"error_message", DatabaseErrorMessage},
	{"last_insert_rowid", DatabaseLastInsertRowid},
	{"changes", kDatabaseInteger<sqlite3_changes>},
	{"total_changes", kDatabaseInteger<sqlite3_total_changes>},
	{"prepare", DatabasePrepare},
	{"exec", DatabaseExec},
	{"execute", DatabaseExec},
	{"rows", WithKind<DatabaseRowsOfKind, kRowArray>},
	{"nrows", WithKind<DatabaseRowsOfKind, kRowNamed>},
	{"urows", WithKind<DatabaseRowsOfKind, kRowUnpacked>},
	{"__tostring", DatabaseToString},
	{"__gc", DatabaseFinalizer},
	{nullptr, nullptr},
};

// step and reset return the raw SQLite code, which scripts compare with the module's ROW, DONE and
// other constants.
const luaL_Reg kStatementMethods[] = {
	{"step", kStatementInteger<sqlite3_step>},
	{"reset", kStatementInteger<sqlite3_reset>},
	{"finalize", StatementFinalize},
	{"isopen", StatementIsOpen},
	{"bind", StatementBind},
	{"bind_values", StatementBindValues},
	{"bind_names", StatementBindNames},
	{"bind_parameter_count", kStatementInteger<sqlite3_bind_parameter_count>},
	{"columns", kStatementInteger<sqlite3_column_count>},
	{"get_value", StatementGetValue},
	{"get_values", WithKind<StatementValuesOfKind, kRowArray>},
	{"get_named_values", WithKind<StatementValuesOfKind, kRowNamed>},
	{"get_uvalues", WithKind<StatementValuesOfKind, kRowUnpacked>},
	{"get_names", StatementGetNames},
	{"rows", WithKind<StatementRowsOfKind, kRowArray>},
	{"nrows", WithKind<StatementRowsOfKind, kRowNamed>},
	{"urows", WithKind<StatementRowsOfKind, kRowUnpacked>},
	{"__gc", StatementFinalizer},
	{nullptr, nullptr},
};

const luaL_Reg kFunctions[] = {
	{"open", Open},
	{"open_memory", OpenMemory},
	{"complete", Complete},
	{"version", Version},
	{nullptr, nullptr},
};

struct Constant
{
	const char* name;
	int value;
};

// Copied into the module table by luaopen_sqlite3, so a script reads them as fields such as ROW or
// BUSY.
const Constant kResultCodes[] = {
	{"OK", SQLITE_OK},
	{"ERROR", SQLITE_ERROR},
	{"INTERNAL", SQLITE_INTERNAL},
	{"PERM", SQLITE_PERM},
	{"ABORT", SQLITE_ABORT},
	{"BUSY", SQLITE_BUSY},
	{"LOCKED", SQLITE_LOCKED},
	{"NOMEM", SQLITE_NOMEM},
	{"READONLY", SQLITE_READONLY},
	{"INTERRUPT", SQLITE_INTERRUPT},
	{"IOERR", SQLITE_IOERR},
	{"CORRUPT", SQLITE_CORRUPT},
	{"NOTFOUND", SQLITE_NOTFOUND},
	{"FULL", SQLITE_FULL},
	{"CANTOPEN", SQLITE_CANTOPEN},
	{"PROTOCOL", SQLITE_PROTOCOL},
	{"EMPTY", SQLITE_EMPTY},
	{"SCHEMA", SQLITE_SCHEMA},
	{"TOOBIG", SQLITE_TOOBIG},
	{"CONSTRAINT", SQLITE_CONSTRAINT},
	{"MISMATCH", SQLITE_MISMATCH},
	{"MISUSE", SQLITE_MISUSE},
	{"NOLFS", SQLITE_NOLFS},
	{"FORMAT", SQLITE_FORMAT},
	{"RANGE", SQLITE_RANGE},
	{"NOTADB", SQLITE_NOTADB},
	{"ROW", SQLITE_ROW},
	{"DONE", SQLITE_DONE},
};

void RegisterMetatable(lua_State* L, const char* name, const luaL_Reg methods[])
{
	luaL_newmetatable(L, name);
	luaL_register(L, nullptr, methods);
	lua_pushvalue(L, -1);
	// Points __index at the metatable itself, so that a lookup such as db:close finds the
	// functions registered in it.
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
}

} // namespace

extern "C" int luaopen_sqlite3(lua_State* L)
{
	RegisterMetatable(L, kDatabaseMetatable, kDatabaseMethods);
	RegisterMetatable(L, kStatementMetatable, kStatementMethods);
	// The sizes are only a hint for allocation; the closing null entry of the function list is
	// counted as well, which does no harm.
	lua_createtable(L, 0, int(sizeof(kFunctions) / sizeof(kFunctions[0]) + sizeof(kResultCodes) / sizeof(kResultCodes[0])));
	// With a null name the functions go into the table on top of the stack, and no global is
	// created.
	luaL_register(L, nullptr, kFunctions);
	for (const Constant& constant : kResultCodes)
	{
		lua_pushinteger(L, constant.value);
		lua_setfield(L, -2, constant.name);
	}
	return 1;
}
