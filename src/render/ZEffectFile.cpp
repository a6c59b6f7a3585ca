/*
 * Turns effect file text into a ZFxDesc, and a description plus one of its passes into the GLSL
 * source of a single shader stage. ZFxParse resets the description and hands it to a
 * recursive-descent Parser, which reads one token ahead and appends each finished declaration to
 * it. Names are resolved while reading, so a structure must come before the parameters that use it
 * and a texture parameter before its sampler. The code block is not tokenized but copied raw, and
 * its starting line is kept. ZFxBuildStageSource later puts the declarations in front of that text
 * and adds a main that calls the pass's entry function.
 */
#include "render/ZEffectFile.h"

#include <cstdlib>
#include <cstring>

// Gives the number of scalars in one element; the parser multiplies it by the array size to limit
// a default's value list. Texture, Struct and String have no scalars and give 0, so callers sort
// those out first.
u32 ZFxComponentCount(ZFxType type)
{
    switch (type)
    {
    case ZFxType::Bool:
    case ZFxType::Int:
    case ZFxType::Float: return 1;
    case ZFxType::Float2: return 2;
    case ZFxType::Float3: return 3;
    case ZFxType::Float4: return 4;
    case ZFxType::Float3x3: return 9;
    case ZFxType::Float4x4: return 16;
    default: return 0;
    }
}

const char* ZFxTypeName(ZFxType type)
{
    switch (type)
    {
    case ZFxType::Bool: return "bool";
    case ZFxType::Int: return "int";
    case ZFxType::Float: return "float";
    case ZFxType::Float2: return "float2";
    case ZFxType::Float3: return "float3";
    case ZFxType::Float4: return "float4";
    case ZFxType::Float3x3: return "float3x3";
    case ZFxType::Float4x4: return "float4x4";
    case ZFxType::Texture: return "texture";
    case ZFxType::Struct: return "struct";
    case ZFxType::String: return "string";
    }
    return "?";
}

namespace
{
// Returns null for Texture, Struct and String. AppendUniform appends the result to a string, which
// must not be given null, so those types have to be handled before asking.
const char* GlslTypeName(ZFxType type)
{
    switch (type)
    {
    case ZFxType::Bool: return "bool";
    case ZFxType::Int: return "int";
    case ZFxType::Float: return "float";
    case ZFxType::Float2: return "vec2";
    case ZFxType::Float3: return "vec3";
    case ZFxType::Float4: return "vec4";
    case ZFxType::Float3x3: return "mat3";
    case ZFxType::Float4x4: return "mat4";
    default: return nullptr;
    }
}

enum class Tok : u8 { End, Ident, Number, String, Punct };

// The text holds no delimiters: a string comes without its quotes and a number without its f
// suffix. The number field is set for Number tokens only, and line is where the token starts.
struct Token
{
    Tok kind = Tok::End;
    std::string text;
    f32 number = 0.0f;
    u32 line = 1;
};

// Between calls, tok is the token not yet consumed and pos stands just behind it. A grammar method
// that succeeds leaves tok on the first token after its construct; one that fails has already
// recorded a message, so callers simply return false. The source text is referenced and not
// copied, so it must outlive the parser.
class Parser
{
public:
    Parser(const char* text, u32 length, ZFxDesc& out) : src(text), len(length), desc(out) {}

    bool Run(std::string& error)
    {
        // The first token has to be loaded before the loop, because the grammar methods look at
        // tok before they advance.
        if (!Next())
            return Fail(error);
        while (tok.kind != Tok::End)
        {
            if (!Item())
                return Fail(error);
        }
        if (desc.techniques.empty())
        {
            // Set directly and not through Error, so failLine stays 0 and Fail reports the line of
            // the End token, where the text ran out.
            message = "no technique";
            return Fail(error);
        }
        return true;
    }

private:
    bool Fail(std::string& error)
    {
        // Line numbers start at 1, so a failLine of 0 means that no line was recorded.
        error = "line " + std::to_string(failLine ? failLine : tok.line) + ": " + message;
        return false;
    }
    bool Error(const std::string& text)
    {
        // The first error wins: the message and its line are taken together, and a later call
        // while the parser unwinds cannot replace the cause.
        if (message.empty())
        {
            message = text;
            failLine = tok.line;
        }
        return false;
    }

    // Tokenizer.
    bool SkipSpaceAndComments()
    {
        // Loops because spaces and comments can alternate in any order; it returns true only once
        // neither follows. A line comment stops in front of its newline, so that the space loop of
        // the next round counts it.
        for (;;)
        {
            while (pos < len && (src[pos] == ' ' || src[pos] == '\t' || src[pos] == '\r' || src[pos] == '\n'))
            {
                if (src[pos] == '\n')
                    ++line;
                ++pos;
            }
            if (pos + 1 < len && src[pos] == '/' && src[pos + 1] == '/')
            {
                while (pos < len && src[pos] != '\n')
                    ++pos;
                continue;
            }
            if (pos + 1 < len && src[pos] == '/' && src[pos + 1] == '*')
            {
                const u32 startLine = line;
                pos += 2;
                while (pos + 1 < len && !(src[pos] == '*' && src[pos + 1] == '/'))
                {
                    if (src[pos] == '\n')
                        ++line;
                    ++pos;
                }
                if (pos + 1 >= len)
                {
                    // By now line has run to the end of the text, so the token's line is set back
                    // to where the comment opened before Error records it.
                    tok.line = startLine;
                    return Error("comment not closed");
                }
                pos += 2;
                continue;
            }
            return true;
        }
    }

    static bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Replaces tok with the next token. At the end of the text it succeeds with an End token, and
    // does so again on further calls, so each loop in the grammar has to turn End into an error or
    // an exit itself.
    bool Next()
    {
        if (!SkipSpaceAndComments())
            return false;
        tok = Token();
        tok.line = line;
        if (pos >= len)
            return true;
        const char c = src[pos];
        // Must come before the strchr test below: strchr also finds the terminator of its string,
        // so a NUL byte would pass there as punctuation.
        if (c == '\0')
            return Error("unexpected NUL byte");
        if (IsIdentStart(c))
        {
            const u32 start = pos;
            while (pos < len && (IsIdentStart(src[pos]) || IsDigit(src[pos])))
                ++pos;
            tok.kind = Tok::Ident;
            tok.text.assign(src + start, pos - start);
            return true;
        }
        // A sign or a point starts a number only if a digit follows, directly or after one more
        // point. So "-3", ".5" and "-.5" are numbers, while a lone "-" ends up as an unexpected
        // character.
        if (IsDigit(c) || ((c == '-' || c == '+' || c == '.') && pos + 1 < len &&
                           (IsDigit(src[pos + 1]) || (src[pos + 1] == '.' && pos + 2 < len && IsDigit(src[pos + 2])))))
        {
            const u32 start = pos;
            ++pos;
            // A sign is taken only right behind an e, so "1e-3" is one number while "1-3" gives 1
            // and then -3. Looking at pos - 1 stays inside the token because its first character
            // is already consumed.
            while (pos < len && (IsDigit(src[pos]) || src[pos] == '.' || src[pos] == 'e' || src[pos] == 'E' ||
                                 ((src[pos] == '-' || src[pos] == '+') && (src[pos - 1] == 'e' || src[pos - 1] == 'E'))))
                ++pos;
            // strtof needs a terminated string, which the source with its separate length does not
            // promise. The f suffix is skipped after the copy, since strtof would stop at it and
            // the check below would refuse the number.
            std::string text(src + start, pos - start);
            if (pos < len && (src[pos] == 'f' || src[pos] == 'F'))
                ++pos;
            char* end = nullptr;
            tok.number = std::strtof(text.c_str(), &end);
            // The collecting loop is generous and takes "1.2.3" as a whole; strtof stops at the
            // second point, so the rest left over marks the number as bad.
            if (!end || *end != '\0')
                return Error("bad number '" + text + "'");
            tok.kind = Tok::Number;
            tok.text = text;
            return true;
        }
        if (c == '"')
        {
            // There are no escape sequences: a backslash is kept as an ordinary character, the
            // next quote ends the string, and a string cannot run over a line end.
            const u32 start = ++pos;
            while (pos < len && src[pos] != '"' && src[pos] != '\n' && src[pos] != '\0')
                ++pos;
            if (pos >= len || src[pos] != '"')
                return Error("string not closed");
            tok.kind = Tok::String;
            tok.text.assign(src + start, pos - start);
            ++pos;
            return true;
        }
        if (std::strchr("{}<>=;,[]", c))
        {
            tok.kind = Tok::Punct;
            tok.text.assign(1, c);
            ++pos;
            return true;
        }
        return Error(std::string("unexpected character '") + (c >= 32 && c < 127 ? std::string(1, c) : "?") + "'");
    }

    bool IsPunct(char c) const { return tok.kind == Tok::Punct && tok.text[0] == c; }
    bool IsIdent(const char* word) const { return tok.kind == Tok::Ident && tok.text == word; }
    // Checks the current token and then loads the one after it, so it can also fail because of
    // what follows the expected character.
    bool Expect(char c)
    {
        if (!IsPunct(c))
            return Error(std::string("expected '") + c + "'");
        return Next();
    }
    bool TakeIdent(std::string& out, const char* what)
    {
        if (tok.kind != Tok::Ident)
            return Error(std::string("expected ") + what);
        out = tok.text;
        return Next();
    }
    bool TakeNumber(f32& out)
    {
        if (tok.kind == Tok::Number)
        {
            out = tok.number;
            return Next();
        }
        // Booleans share the number path as 1 and 0, which lets the defaults and annotations of
        // every type be stored as floats.
        if (IsIdent("true") || IsIdent("false"))
        {
            out = IsIdent("true") ? 1.0f : 0.0f;
            return Next();
        }
        return Error("expected a number");
    }

    // Grammar.
    bool Item()
    {
        // Parameters and structures are entered with their keyword consumed. Sampler, code and
        // technique are entered with tok still on it: Sampler reads the kind from it, and Code
        // needs pos to stand right behind the word.
        if (IsIdent("param"))
            return Next() && Param(desc.params, true);
        if (IsIdent("struct"))
            return Next() && Struct();
        if (IsIdent("sampler2D") || IsIdent("samplerCUBE"))
            return Sampler();
        if (IsIdent("code"))
            return Code();
        if (IsIdent("technique"))
            return Technique();
        return Error("expected param, struct, sampler2D, samplerCUBE, code or technique");
    }

    bool ParseType(ZFxParam& p, bool allowStruct)
    {
        static const struct { const char* name; ZFxType type; } kTypes[] = {
            {"bool", ZFxType::Bool},         {"int", ZFxType::Int},           {"float", ZFxType::Float},
            {"float2", ZFxType::Float2},     {"float3", ZFxType::Float3},     {"float4", ZFxType::Float4},
            {"float3x3", ZFxType::Float3x3}, {"float4x4", ZFxType::Float4x4}, {"texture", ZFxType::Texture},
        };
        if (tok.kind != Tok::Ident)
            return Error("expected a type");
        for (const auto& t : kTypes)
            if (tok.text == t.name)
            {
                p.type = t.type;
                return Next();
            }
        // Structures are allowed for top-level parameters only, so they cannot nest and cannot
        // appear in annotations. The members are copied into the parameter, which can then be used
        // without looking up the structure again.
        if (allowStruct)
            for (const ZFxStruct& s : desc.structs)
                if (s.name == tok.text)
                {
                    p.type = ZFxType::Struct;
                    p.structName = s.name;
                    p.members = s.members;
                    return Next();
                }
        return Error("unknown type '" + tok.text + "'");
    }

    // Parameters, samplers and structures share one set of names because all of them are declared
    // at global scope in the generated GLSL.
    bool NameIsFree(const std::string& name)
    {
        for (const ZFxParam& p : desc.params)
            if (p.name == name)
                return false;
        for (const ZFxSampler& s : desc.samplers)
            if (s.name == name)
                return false;
        for (const ZFxStruct& s : desc.structs)
            if (s.name == name)
                return false;
        return true;
    }

    // type name [N] <annotations> = value ;
    bool Param(std::vector<ZFxParam>& list, bool topLevel)
    {
        ZFxParam p;
        p.line = tok.line;
        if (!ParseType(p, topLevel) || !TakeIdent(p.name, "a parameter name"))
            return false;
        // GLSL reserves this prefix for its built-in names, so the declaration is refused here,
        // before any shader source is built from it.
        if (p.name.compare(0, 3, "gl_") == 0)
            return Error("name '" + p.name + "' is reserved (gl_ prefix)");
        // A top-level name must be free among all declarations, a structure member only within its
        // own structure. Two structures may therefore both have a member "color".
        if (topLevel ? !NameIsFree(p.name) : [&] {
                for (const ZFxParam& m : list)
                    if (m.name == p.name)
                        return true;
                return false;
            }())
            return Error("name '" + p.name + "' declared twice");
        if (IsPunct('['))
        {
            f32 n = 0.0f;
            if (!Next() || !TakeNumber(n))
                return false;
            // The range is tested first because converting a float that does not fit into u32 is
            // undefined. The last test refuses fractions: 2.5 becomes 2, which no longer equals
            // 2.5.
            if (n < 1.0f || n > f32(kFxMaxArraySize) || n != f32(u32(n)))
                return Error("bad array size");
            p.arraySize = u32(n);
            if (p.type == ZFxType::Texture || p.type == ZFxType::Struct)
                return Error("arrays of textures and structures are not supported");
            if (!Expect(']'))
                return false;
        }
        if (IsPunct('<') && !Annotations(p.annotations))
            return false;
        if (IsPunct('='))
        {
            if (p.type == ZFxType::Texture || p.type == ZFxType::Struct)
                return Error("textures and structures take no default");
            // An arraySize of 0 means no array and counts as one element here. A float3 allows 3
            // values, a float4 with [2] allows 8.
            if (!Next() || !Values(p.defaults, ZFxComponentCount(p.type) * (p.arraySize ? p.arraySize : 1)))
                return false;
            p.hasDefault = true;
        }
        if (!Expect(';'))
            return false;
        // Added only after the closing semicolon, so a declaration that failed halfway never gets
        // into the list.
        list.push_back(std::move(p));
        return true;
    }

    // A number, or { n, n, ... } (at most max values, zero-filled).
    bool Values(std::vector<f32>& out, u32 max)
    {
        out.clear();
        if (IsPunct('{'))
        {
            if (!Next())
                return false;
            while (!IsPunct('}'))
            {
                f32 v = 0.0f;
                if (!TakeNumber(v))
                    return false;
                if (out.size() >= max)
                    return Error("too many values");
                out.push_back(v);
                // A comma may be followed directly by the closing brace, so "{1, 2,}" is accepted,
                // and "{}" gives zeros only.
                if (IsPunct(','))
                {
                    if (!Next())
                        return false;
                }
                else if (!IsPunct('}'))
                    return Error("expected ',' or '}'");
            }
            if (!Next())
                return false;
        }
        else
        {
            f32 v = 0.0f;
            if (!TakeNumber(v))
                return false;
            if (max < 1)
                return Error("too many values");
            // A single number fills the first component and is not spread over the others: "float4
            // c = 1" gives 1, 0, 0, 0.
            out.push_back(v);
        }
        // Ensures exactly max values after success, so readers of the defaults need no check for
        // short lists.
        out.resize(max, 0.0f);
        return true;
    }

    // < type name = value; ... >
    bool Annotations(std::vector<ZFxAnnotation>& out)
    {
        if (!Next())
            return false;
        while (!IsPunct('>'))
        {
            ZFxAnnotation a;
            if (IsIdent("string"))
            {
                a.type = ZFxType::String;
                if (!Next())
                    return false;
            }
            else
            {
                // ParseType writes into a parameter, so a temporary one receives the type. With
                // structures disallowed, texture is the one type left to refuse.
                ZFxParam typeHolder;
                if (!ParseType(typeHolder, false))
                    return false;
                if (typeHolder.type == ZFxType::Texture)
                    return Error("annotations cannot be textures");
                a.type = typeHolder.type;
            }
            if (!TakeIdent(a.name, "an annotation name") || !Expect('='))
                return false;
            if (a.type == ZFxType::String)
            {
                if (tok.kind != Tok::String)
                    return Error("expected a string");
                a.text = tok.text;
                if (!Next())
                    return false;
            }
            else if (!Values(a.values, ZFxComponentCount(a.type)))
                return false;
            if (!Expect(';'))
                return false;
            out.push_back(std::move(a));
        }
        return Next();
    }

    bool Struct()
    {
        ZFxStruct s;
        if (!TakeIdent(s.name, "a structure name"))
            return false;
        if (!NameIsFree(s.name))
            return Error("name '" + s.name + "' declared twice");
        if (!Expect('{'))
            return false;
        while (!IsPunct('}'))
        {
            if (tok.kind == Tok::End)
                return Error("structure not closed");
            // Members use the same syntax as parameters, including arrays, annotations and
            // defaults. Param appends on success, so back() below is the member just read.
            if (!Param(s.members, false))
                return false;
            if (s.members.back().type == ZFxType::Texture)
                return Error("structures cannot hold textures");
        }
        if (s.members.empty())
            return Error("empty structure");
        if (!Next())
            return false;
        if (IsPunct(';') && !Next())
            return false;
        desc.structs.push_back(std::move(s));
        return true;
    }

    template <class E>
    bool Enum(E& out, const std::vector<std::pair<const char*, E>>& names)
    {
        // Names are compared exactly, including case. On failure out keeps its value and the token
        // stays in place for the error text.
        if (tok.kind == Tok::Ident)
            for (const auto& n : names)
                if (tok.text == n.first)
                {
                    out = n.second;
                    return Next();
                }
        return Error("unknown value '" + tok.text + "'");
    }

    bool Bool(bool& out)
    {
        if (IsIdent("true") || IsIdent("false"))
        {
            out = IsIdent("true");
            return Next();
        }
        return Error("expected true or false");
    }

    bool Uint(u32& out, u32 max)
    {
        f32 v = 0.0f;
        if (!TakeNumber(v))
            return false;
        // Truncation to u32 exposes fractions, as with array sizes: 2 passes, 2.5 does not. The
        // limit itself is allowed, so a maximum of 15 accepts 15.
        if (v < 0.0f || v > f32(max) || v != f32(u32(v)))
            return Error("value out of range");
        out = u32(v);
        return true;
    }

    bool Sampler()
    {
        ZFxSampler s;
        // Has to be read before Next replaces the keyword token.
        s.cube = IsIdent("samplerCUBE");
        if (!Next() || !TakeIdent(s.name, "a sampler name"))
            return false;
        if (!NameIsFree(s.name))
            return Error("name '" + s.name + "' declared twice");
        if (s.name.compare(0, 3, "gl_") == 0)
            return Error("name '" + s.name + "' is reserved (gl_ prefix)");
        if (desc.samplers.size() >= kFxMaxSamplers)
            return Error("too many samplers");
        // Set before the block is read, so the Address entries in it override the default whatever
        // their order. For any state given twice, the later entry wins.
        s.state.addressU = s.state.addressV = s.state.addressW = ZGfxAddress::Wrap;
        if (!Expect('{'))
            return false;
        static const std::vector<std::pair<const char*, ZGfxFilter>> kFilters = {
            {"None", ZGfxFilter::None}, {"Point", ZGfxFilter::Point}, {"Linear", ZGfxFilter::Linear},
            {"Anisotropic", ZGfxFilter::Anisotropic}};
        static const std::vector<std::pair<const char*, ZGfxAddress>> kAddress = {
            {"Wrap", ZGfxAddress::Wrap}, {"Mirror", ZGfxAddress::Mirror}, {"Clamp", ZGfxAddress::Clamp},
            {"Border", ZGfxAddress::Border}, {"MirrorOnce", ZGfxAddress::MirrorOnce}};
        while (!IsPunct('}'))
        {
            std::string key;
            if (!TakeIdent(key, "a sampler state") || !Expect('='))
                return false;
            bool ok = false;
            if (key == "Texture")
                ok = TakeIdent(s.texture, "a texture parameter");
            else if (key == "MinFilter")
                ok = Enum(s.state.minFilter, kFilters);
            else if (key == "MagFilter")
                ok = Enum(s.state.magFilter, kFilters);
            else if (key == "MipFilter")
                ok = Enum(s.state.mipFilter, kFilters);
            else if (key == "AddressU")
                ok = Enum(s.state.addressU, kAddress);
            else if (key == "AddressV")
                ok = Enum(s.state.addressV, kAddress);
            else if (key == "AddressW")
                ok = Enum(s.state.addressW, kAddress);
            else if (key == "BorderColor")
                ok = Uint(s.state.borderColor, 0xFFFFFFFFu);
            else if (key == "MaxAnisotropy")
                ok = Uint(s.state.maxAnisotropy, 16);
            else if (key == "MaxMipLevel")
                ok = Uint(s.state.maxMipLevel, 15);
            else if (key == "MipLodBias")
                ok = TakeNumber(s.state.mipLodBias);
            else
                return Error("unknown sampler state '" + key + "'");
            if (!ok || !Expect(';'))
                return false;
        }
        if (!Next())
            return false;
        if (IsPunct(';') && !Next())
            return false;
        bool found = false;
        // Also catches a sampler without a Texture entry, since its empty name matches no
        // parameter, and one that names a parameter of another type. The check waits until the
        // block is closed because the entries may come in any order.
        for (const ZFxParam& p : desc.params)
            if (p.name == s.texture && p.type == ZFxType::Texture)
                found = true;
        if (!found)
            return Error("sampler '" + s.name + "' names no texture parameter declared before it");
        desc.samplers.push_back(std::move(s));
        return true;
    }

    // code { GLSL with balanced braces }
    bool Code()
    {
        if (!desc.code.empty())
            return Error("a second code block");
        // The raw text starts right after the opening brace.
        if (!SkipSpaceAndComments())
            return false;
        if (pos >= len || src[pos] != '{')
            return Error("expected '{'");
        ++pos;
        // Text and line are noted together, right behind the opening brace, so codeLine belongs to
        // the first character of the stored code.
        const u32 start = pos;
        const u32 startLine = line;
        i32 depth = 1;
        while (pos < len)
        {
            const char c = src[pos];
            if (c == '\0')
                return Error("unexpected NUL byte");
            if (c == '\n')
                ++line;
            // Comments are stepped over so that braces inside them do not change the depth. A line
            // comment stops at its newline, which the next round counts.
            if (c == '/' && pos + 1 < len && src[pos + 1] == '/')
            {
                while (pos < len && src[pos] != '\n')
                    ++pos;
                continue;
            }
            if (c == '/' && pos + 1 < len && src[pos + 1] == '*')
            {
                pos += 2;
                while (pos + 1 < len && !(src[pos] == '*' && src[pos + 1] == '/'))
                {
                    if (src[pos] == '\n')
                        ++line;
                    ++pos;
                }
                pos += 2;
                continue;
            }
            // The opening brace already counts as depth 1. For "{ void f() { } }" the depth goes
            // 1, 2, 1, 0, and the loop stops with pos on the last brace, which is left out of the
            // stored text.
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                break;
            ++pos;
        }
        if (depth != 0 || pos >= len)
        {
            tok.line = startLine;
            return Error("code block not closed");
        }
        desc.code.assign(src + start, pos - start);
        // An empty string means that no code block was read yet. The newline keeps an empty block
        // distinguishable from that, so a second block is still refused.
        if (desc.code.empty())
            desc.code = "\n";
        desc.codeLine = startLine;
        ++pos;
        // Unlike structures, samplers and techniques, a code block takes no optional semicolon;
        // one placed here would reach Item and be refused.
        return Next();
    }

    bool PassState(ZFxPassDesc& p)
    {
        static const std::vector<std::pair<const char*, ZGfxCull>> kCull = {
            {"None", ZGfxCull::None}, {"CW", ZGfxCull::CW}, {"CCW", ZGfxCull::CCW}};
        static const std::vector<std::pair<const char*, ZGfxCompare>> kCompare = {
            {"Never", ZGfxCompare::Never},     {"Less", ZGfxCompare::Less},
            {"Equal", ZGfxCompare::Equal},     {"LessEqual", ZGfxCompare::LessEqual},
            {"Greater", ZGfxCompare::Greater}, {"NotEqual", ZGfxCompare::NotEqual},
            {"GreaterEqual", ZGfxCompare::GreaterEqual}, {"Always", ZGfxCompare::Always}};
        static const std::vector<std::pair<const char*, ZGfxBlend>> kBlend = {
            {"Zero", ZGfxBlend::Zero},
            {"One", ZGfxBlend::One},
            {"SrcColor", ZGfxBlend::SrcColor},
            {"InvSrcColor", ZGfxBlend::InvSrcColor},
            {"SrcAlpha", ZGfxBlend::SrcAlpha},
            {"InvSrcAlpha", ZGfxBlend::InvSrcAlpha},
            {"DestAlpha", ZGfxBlend::DestAlpha},
            {"InvDestAlpha", ZGfxBlend::InvDestAlpha},
            {"DestColor", ZGfxBlend::DestColor},
            {"InvDestColor", ZGfxBlend::InvDestColor},
            {"SrcAlphaSat", ZGfxBlend::SrcAlphaSat}};
        static const std::vector<std::pair<const char*, ZGfxBlendOp>> kOps = {
            {"Add", ZGfxBlendOp::Add}, {"Subtract", ZGfxBlendOp::Subtract},
            {"RevSubtract", ZGfxBlendOp::RevSubtract}, {"Min", ZGfxBlendOp::Min}, {"Max", ZGfxBlendOp::Max}};
        std::string key;
        // Reads one "key = value;" entry. A state that is not mentioned keeps the value
        // ZFxPassDesc starts with, and a repeated one takes the last value.
        if (!TakeIdent(key, "a pass state") || !Expect('='))
            return false;
        bool ok = false;
        // The entry names are only stored; nothing here looks for them in the code block, so a
        // misspelled one shows up when the generated shader is compiled.
        if (key == "VertexShader")
            ok = TakeIdent(p.vertexEntry, "an entry function");
        else if (key == "PixelShader")
            ok = TakeIdent(p.pixelEntry, "an entry function");
        else if (key == "CullMode")
            ok = Enum(p.cull, kCull);
        else if (key == "ZEnable")
            ok = Bool(p.depthTest);
        else if (key == "ZWriteEnable")
            ok = Bool(p.depthWrite);
        else if (key == "ZFunc")
            ok = Enum(p.depthFunc, kCompare);
        else if (key == "AlphaBlendEnable")
            ok = Bool(p.blendEnable);
        else if (key == "SrcBlend")
            ok = Enum(p.srcBlend, kBlend);
        else if (key == "DestBlend")
            ok = Enum(p.dstBlend, kBlend);
        else if (key == "BlendOp")
            ok = Enum(p.blendOp, kOps);
        else if (key == "ColorWriteEnable")
            ok = Uint(p.colorWriteMask, 15);
        else
            return Error("unknown pass state '" + key + "'");
        return ok && Expect(';');
    }

    bool Technique()
    {
        ZFxTechniqueDesc t;
        if (!Next())
            return false;
        if (tok.kind == Tok::Ident && !TakeIdent(t.name, "a technique name"))
            return false;
        // The name is optional, and a missing one is compared as an empty name, so an effect can
        // have at most one unnamed technique.
        for (const ZFxTechniqueDesc& other : desc.techniques)
            if (other.name == t.name)
                return Error("technique '" + t.name + "' declared twice");
        if (!Expect('{'))
            return false;
        while (!IsPunct('}'))
        {
            if (!IsIdent("pass"))
                return Error("expected pass");
            ZFxPassDesc p;
            if (!Next())
                return false;
            if (tok.kind == Tok::Ident && !TakeIdent(p.name, "a pass name"))
                return false;
            if (!Expect('{'))
                return false;
            while (!IsPunct('}'))
                if (!PassState(p))
                    return false;
            if (p.vertexEntry.empty() || p.pixelEntry.empty())
                return Error("pass needs VertexShader and PixelShader");
            if (!Next())
                return false;
            // Tested before adding, so 16 passes are accepted and the seventeenth is refused.
            if (t.passes.size() >= 16)
                return Error("too many passes");
            t.passes.push_back(std::move(p));
        }
        if (t.passes.empty())
            return Error("technique without passes");
        if (!Next())
            return false;
        if (IsPunct(';') && !Next())
            return false;
        desc.techniques.push_back(std::move(t));
        return true;
    }

    const char* src;
    u32 len;
    u32 pos = 0;
    u32 line = 1;
    ZFxDesc& desc;
    Token tok;
    std::string message;
    u32 failLine = 0;
};

// Writes one declaration for a uniform or a structure member; indent is whatever stands in front
// of it. With "uniform ", a float4 named c with array size 2 becomes "uniform vec4 c[2];". The
// type must not be Texture: Struct refuses such members and ZFxBuildStageSource skips such
// parameters.
void AppendUniform(std::string& out, const ZFxParam& p, const char* indent)
{
    out += indent;
    if (p.type == ZFxType::Struct)
        out += p.structName;
    else
        out += GlslTypeName(p.type);
    out += ' ';
    out += p.name;
    // A declared size of 1 still makes an array, "[1]", which GLSL treats differently from a plain
    // variable; only 0 means no array.
    if (p.arraySize)
        out += "[" + std::to_string(p.arraySize) + "]";
    out += ";\n";
}
}  // namespace

bool ZFxParse(const char* text, u32 length, ZFxDesc& out, std::string& error)
{
    out = ZFxDesc();
    if (!text)
    {
        error = "line 0: no text";
        return false;
    }
    if (length > kFxMaxFileSize)
    {
        error = "line 0: file too large";
        return false;
    }
    Parser parser(text, length, out);
    return parser.Run(error);
}

// Both stages get the same declarations and the same code and differ only in the function main
// calls. That function is called without arguments. Defaults are not written into the source, so
// they must be set as uniform values.
std::string ZFxBuildStageSource(const ZFxDesc& desc, const ZFxPassDesc& pass, bool vertexStage)
{
    std::string out;
    // Structures come first because GLSL needs a type declared before the uniforms that use it.
    for (const ZFxStruct& s : desc.structs)
    {
        out += "struct " + s.name + "\n{\n";
        for (const ZFxParam& m : s.members)
            AppendUniform(out, m, "    ");
        out += "};\n";
    }
    // Texture parameters have no uniform of their own; the shader reaches them through the
    // samplers that name them, written next.
    for (const ZFxParam& p : desc.params)
        if (p.type != ZFxType::Texture)
            AppendUniform(out, p, "uniform ");
    for (const ZFxSampler& s : desc.samplers)
        out += std::string("uniform ") + (s.cube ? "samplerCube " : "sampler2D ") + s.name + ";\n";
    // Numbers the following text by its place in the effect file, so that compiler messages do not
    // count the generated declarations above it.
    out += "#line " + std::to_string(desc.codeLine) + "\n";
    out += desc.code;
    // Keeps main on a line of its own; if the code ended in a preprocessor directive without a
    // newline, main would become part of that directive.
    out += "\n";
    out += std::string("void main() { ") + (vertexStage ? pass.vertexEntry : pass.pixelEntry) + "(); }\n";
    return out;
}
