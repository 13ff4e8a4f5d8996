// The helpers that clang's lowering of setjmp and longjmp onto WebAssembly's
// exceptions calls (-mllvm -wasm-enable-sjlj). A function that calls setjmp
// keeps a table of the setjmp calls it has made, which it allocates on entry
// (four entries and the end, malloc(40)) and frees on return:
//   setjmp(env)         table = saveSetjmp(env, label, table, size);
//                       size = getTempRet0();
//   longjmp(env, value) __wasm_longjmp(env, value): throws the C longjmp
//                       tag with a pointer to {env, value}
// and each function that catches it, having called setjmp, asks
// testSetjmp(*env, table, size) for the label of the setjmp call `env`
// names: that label's code runs with setjmp's result `value`; 0 (not one of
// its calls) throws it on to its caller. Each call of setjmp gets a number
// of its own, never 0, which ends a table. One thread.
#include <cstdint>
#include <cstdlib>

namespace {

struct SetjmpCall {
    uint32_t number;  // 0 ends the table
    uint32_t label;   // which setjmp of the function
};

uint32_t lastNumber;
uint32_t tempRet0;

struct LongjmpArgs {
    void* env;
    int value;
};
LongjmpArgs thrown;

// The C longjmp tag of the lowering (llvm.wasm.throw's tag 1).
constexpr int C_LONGJMP = 1;

}  // namespace

extern "C" {

uint32_t getTempRet0() { return tempRet0; }
void setTempRet0(uint32_t value) { tempRet0 = value; }

// Records the call of setjmp `label` with `env` in `table`, which holds
// `size` entries and the end; gives the table, grown where it was full, and
// its size by setTempRet0.
SetjmpCall* saveSetjmp(uint32_t* env, uint32_t label, SetjmpCall* table, uint32_t size) {
    uint32_t used = 0;
    while (table[used].number != 0) ++used;
    if (used >= size) {
        size *= 2;
        table = static_cast<SetjmpCall*>(std::realloc(table, sizeof(SetjmpCall) * (size + 1)));
        if (table == nullptr) __builtin_trap();
    }
    if (++lastNumber == 0) lastNumber = 1;
    *env = lastNumber;
    table[used] = SetjmpCall{lastNumber, label};
    table[used + 1].number = 0;
    setTempRet0(size);
    return table;
}

// The label of the setjmp call numbered `number`, or 0 where `table` has
// none.
uint32_t testSetjmp(uint32_t number, const SetjmpCall* table, uint32_t size) {
    for (uint32_t k = 0; k < size && table[k].number != 0; ++k) {
        if (table[k].number == number) return table[k].label;
    }
    return 0;
}

// longjmp: setjmp returns `value` there, 1 for 0.
[[noreturn]] void __wasm_longjmp(void* env, int value) {  // NOLINT(bugprone-reserved-identifier): the lowering's name
    thrown = LongjmpArgs{env, value == 0 ? 1 : value};
    __builtin_wasm_throw(C_LONGJMP, &thrown);
}

}  // extern "C"
