#pragma once

// Script input that nests deep (patterns, matching, source, built-ins calling back into scripts) and what it answers.

#include <string>

namespace vorn2::tests {

struct DeepScript {
    const char* kind;
    // The body of a script function; what it returns is its result.
    const char* body;
    // The name of the error the script catches, or "= " and the result.
    const char* answer;
};

// Each deep input goes far past any limit; the ordinary ones beside them
// stay well within.
inline constexpr DeepScript DeepScripts[] = {
    {"groups nested in a pattern", "return new RegExp('('.repeat(20000) + ')'.repeat(20000)).source.length;",
     "RangeError"},
    {"alternatives nested in a pattern",
     "return new RegExp('(?:a|'.repeat(20000) + 'b' + ')'.repeat(20000)).test('b');", "RangeError"},
    {"alternatives side by side", "return new RegExp('a|'.repeat(5000) + 'b').test('b');", "RangeError"},
    {"alternatives repeated over a long text", "return /(?:a|b)*/.exec('ab'.repeat(50000))[0].length;", "RangeError"},
    {"a back reference repeated over a long text", "return /(a)\\1*/.exec('a'.repeat(100000))[0].length;",
     "RangeError"},
    {"brackets nested in source", "return eval('['.repeat(20000) + ']'.repeat(20000)).length;", "RangeError"},
    {"object literals nested in source", "return eval('({a:'.repeat(20000) + '0' + '})'.repeat(20000)).a;",
     "RangeError"},
    {"conditionals nested in source", "return eval('0?'.repeat(20000) + '0' + ':0'.repeat(20000));", "RangeError"},
    {"parentheses nested in source", "return eval('('.repeat(20000) + '0' + ')'.repeat(20000));", "RangeError"},
    {"function bodies nested in a Function body",
     "return Function('return ' + '(function(){return '.repeat(20000) + '0' + '})'.repeat(20000))();", "RangeError"},
    {"forEach calling itself", "function f() { [0].forEach(f); } f();", "RangeError"},
    {"a getter reading itself", "var o = {get x() { return o.x; }}; return o.x;", "RangeError"},
    {"toString calling itself", "var o = {toString: function () { return String(o); }}; return String(o);",
     "RangeError"},
    {"valueOf calling itself", "var o = {valueOf: function () { return o + 1; }}; return o + 1;", "RangeError"},
    {"replace calling itself", "function f() { return 'a'.replace(/a/, f); } return f();", "RangeError"},
    {"a JSON reviver parsing deep text at its deepest value",
     "var text = '['.repeat(900) + '0' + ']'.repeat(900);"
     " function f() { return JSON.parse(text, function (k, v) { return v === 0 ? f() : v; }); } return f();",
     "RangeError"},
    {"toJSON stringifying a deep array at its deepest value",
     "function deep() { var a = {toJSON: function () { return JSON.stringify(deep()); }};"
     " for (var i = 0; i < 900; ++i) a = [a]; return a; } return JSON.stringify(deep());",
     "RangeError"},
    {"eval calling itself", "function f() { return eval('f()'); } return f();", "RangeError"},
    {"a Proxy trap reading itself", "var p = new Proxy({}, {get: function () { return p.x; }}); return p.x;",
     "RangeError"},
    // Where the stack runs out, after deep walks and a getter that catches
    // its own end, the first eval that can still be called compiles source
    // as deep as the compiler allows.
    {"deep source compiled where the stack runs out",
     "var source = 'function f(){'.repeat(20000) + '}'.repeat(20000), compiled = false;"
     " var o = {get x() { try { return o.x; } catch (e) {"
     " if (!compiled) { try { eval('compiled = true'); eval(source); } catch (f) {} } throw e; } }};"
     " function deep(walks) { var a = {toJSON: function () { return walks ? JSON.stringify(deep(walks - 1)) : o.x; }};"
     " for (var i = 0; i < 900; ++i) a = [a]; return a; } return JSON.stringify(deep(2));",
     "RangeError"},
    {"plain recursion", "function f() { return f() + 1; } return f();", "RangeError"},
    {"JSON nested deep", "return JSON.parse('['.repeat(20000) + ']'.repeat(20000)).length;", "RangeError"},
    {"groups nested 100 deep", "return new RegExp('('.repeat(100) + 'a' + ')'.repeat(100)).exec('a').length;",
     "= 101"},
    {"alternatives repeated over 500 characters", "return /(?:a|b)*/.exec('ab'.repeat(250))[0].length;", "= 500"},
    {"source nested 100 deep", "return eval('['.repeat(100) + '7' + ']'.repeat(100)).join();", "= 7"},
    {"a tree walked through forEach 100 deep",
     "function walk(n) { var d = 0; [n].forEach(function (m) { d = m ? walk(m - 1) + 1 : 0; }); return d; }"
     " return walk(100);",
     "= 100"},
};

// Script code that defines tryDeep(k): it runs the body of DeepScripts[k]
// and answers as DeepScript::answer says.
inline std::string DeepScriptCode()
{
    std::string code = "var deepInputs = [";
    for (const DeepScript& script : DeepScripts)
        code += std::string("function () { ") + script.body + " },\n";
    code += "];\nfunction tryDeep(k) { try { return '= ' + deepInputs[k](); } catch (e) { return e.name; } }\n";
    return code;
}

} // namespace vorn2::tests
