#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/ZXMLElement.h"
#include "core/ZXMLParser.h"

namespace
{
// {attributes}'text'[child:...;] of a reply node, children in name order.
std::string Describe(const ZXMLNode& node)
{
    std::string out = "{";
    for (const auto& a : node.GetAttributes())
        out += std::string(a.key.GetText()) + "=" + a.value.GetText() + ",";
    out += "}'" + std::string(node.GetText().GetText()) + "'";
    if (node.GetChildren().Count())
    {
        out += "[";
        for (const auto& c : node.GetChildren())
            out += std::string(c.key.GetText()) + ":" + Describe(c.value) + ";";
        out += "]";
    }
    return out;
}

std::string Reply(const char* text, bool stopAtText = true)
{
    ZXMLNode root;
    const char* cursor = text;
    EXPECT_TRUE(ZXMLParser::Parse(root, &cursor, stopAtText));
    return Describe(root);
}

// name{attributes in order}'text pieces'[children] of an element list.
std::string Describe(const ZArray<ZXMLElement*>& list)
{
    std::string out;
    for (const ZXMLElement* e : list)
    {
        out += std::string(e->GetName().GetText()) + "{";
        for (const ZXMLAttribute* a : e->GetAttributes())
            out += std::string(a->name.GetText()) + "=" + a->value.GetText() + ",";
        out += "}";
        for (const ZString& t : e->GetText())
            out += "'" + std::string(t.GetText()) + "'";
        if (e->GetChildren().Count())
            out += "[" + Describe(e->GetChildren()) + "]";
        out += ";";
    }
    return out;
}

std::string Elements(const char* text, i32 maxLength = -1)
{
    ZArray<ZXMLElement*> list;
    ZXMLElement::ParseContent(list, text, maxLength < 0 ? static_cast<i32>(std::strlen(text)) : maxLength, nullptr);
    const std::string out = Describe(list);
    ZXMLElement::DeleteAll(list);
    return out;
}

struct Case
{
    const char* text;
    const char* reply;    // the reply parser, stopAtText
    const char* elements; // the element parser
};

// The two parsers side by side on the same texts.
TEST(ZXMLTest, BothParsersOnTheSameTexts)
{
    const Case cases[] = {
        {"<kestrin><kest_action key='abc'/></kestrin>", "{}''[kestrin:{}''[kest_action:{key=abc,}'';];]",
         "kestrin{}[kest_action{key=abc,};];"},
        // Repeated names: the reply parser keeps the last, the element parser all.
        {"<a><b>1</b><b>2</b></a>", "{}''[a:{}''[b:{}'2';];]", "a{}[b{}'1';b{}'2';];"},
        // Empty attribute values.
        {"<a x='' y='2'/>", "{}''[a:{}'';]", "a{x=,y=2,};"},
        {"<a x y=\"3\"/>", "{}''[a:{}'';]", "a{x=,y=3,};"},
        // Text around children.
        {"<a>one<b/>two</a>", "{}''[a:{}'two'[b:{}'';];]", "a{}'one''two'[b{};];"},
        {"<a> 12 </a>", "{}''[a:{}'12 ';]", "a{}'12';"},
        {"<a>x<b/>\n</a>", "{}''[a:{}''[b:{}'';];]", "a{}'x'[b{};];"},
        // Declarations, comments and white space at the top level.
        {"<?xml version='1.0'?>\n<kestrin/>", "{}''", "kestrin{};"},
        {"<?xml version='1.0'?><kestrin/>", "{}''[kestrin:{}'';]", "kestrin{};"},
        {"<a><!-- c --><b/></a>", "{}''[a:{}''[b:{}'';];]", "a{}[b{};];"},
        // A stray closing tag.
        {"<a>x</b>y</a>", "{}''[a:{}'x';]", "a{};"},
        // Text that ends inside a tag or a quoted value.
        {"<a><b/><c d='unfinished", "{}''[a:{}''[b:{}'';c:{d=unfinished,}'';];]", "a{};"},
        {"<a/><b", "{}''[a:{}'';b:{}'';]", "a{};b{};"},
        // Entities stay as they are.
        {"<a v='&amp;'>&lt;</a>", "{}''[a:{v=&amp;,}'&lt;';]", "a{v=&amp;,}'&lt;';"},
        // An unquoted value stops at "/", which then closes the element.
        {"<a href=http://x/y/>", "{}''[a:{href=http:,}'';]", "a{href=http:,};"},
        // Names hold any byte but white space, ">" and "/"; case matters.
        {"<ns:A-b Key=1 key=2/>", "{}''[ns:A-b:{Key=1,key=2,}'';]", "ns:A-b{Key=1,key=2,};"},
        {"", "{}''", ""},
        {"just text", "{}''", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Reply(c.text), c.reply);
        EXPECT_EQ(Elements(c.text), c.elements);
    }
}

TEST(ZXMLTest, ReplyPathsNeverFail)
{
    ZXMLNode root;
    const char* text = "<kestrin><kest_action key='abc'/></kestrin>";
    ASSERT_TRUE(ZXMLParser::Parse(root, &text, true));
    EXPECT_STREQ(root.GetChild("kestrin").GetChild("kest_action").GetAttribute("key").GetText(), "abc");
    EXPECT_EQ(Describe(root.GetChild("other")), "{}''");
    EXPECT_STREQ(root.GetChild("kestrin").GetAttribute("missing").GetText(), "");
}

TEST(ZXMLTest, ReplyWithoutStopAtTextKeepsTopLevelText)
{
    EXPECT_EQ(Reply("  lead <a/>tail", false), "{}'tail'[a:{}'';]");
}

TEST(ZXMLTest, ReplyCursorStopsAtTopLevelText)
{
    ZXMLNode root;
    const char* text = "<a/>rest";
    const char* cursor = text;
    ASSERT_TRUE(ZXMLParser::Parse(root, &cursor, true));
    EXPECT_STREQ(cursor, "rest");
}

TEST(ZXMLTest, ElementParserStopsAtMaxLength)
{
    EXPECT_EQ(Elements("<a/><b/>", 4), "a{};");
    EXPECT_EQ(Elements("<a>x</a>", 5), "a{};"); // the closing tag lies beyond the limit
}

TEST(ZXMLTest, ReplySizeIsLimited)
{
    std::string big = "<a>" + std::string(ZXMLParser::kMaxReplyBytes, 'x') + "</a>";
    ZXMLNode root;
    const char* cursor = big.c_str();
    EXPECT_FALSE(ZXMLParser::Parse(root, &cursor, true));
    EXPECT_EQ(root.GetChildren().Count(), 0u);
    EXPECT_FALSE(ZXMLParser::Parse(root, big.data(), static_cast<i32>(big.size()), true));
}

// Nesting beyond the limit ends the reply parse and drops the element
// parser's inner content; neither recurses without bound.
TEST(ZXMLTest, DeepNestingIsBounded)
{
    std::string deep;
    const int levels = 100000;
    for (int i = 0; i < levels; ++i)
        deep += "<d>";
    for (int i = 0; i < levels; ++i)
        deep += "</d>";

    ZXMLNode root;
    ASSERT_TRUE(ZXMLParser::Parse(root, deep.data(), static_cast<i32>(deep.size()), true));
    int depth = 0;
    for (ZXMLNode* n = &root; n->GetChildren().Count(); n = &n->GetChild("d"))
        ++depth;
    EXPECT_EQ(depth, ZXMLParser::kMaxDepth);

    std::string shallower;
    for (int i = 0; i < 300; ++i)
        shallower += "<d>";
    for (int i = 0; i < 300; ++i)
        shallower += "</d>";
    ZArray<ZXMLElement*> list;
    ZXMLElement::ParseContent(list, shallower.data(), static_cast<i32>(shallower.size()), nullptr);
    depth = 0;
    for (const ZArray<ZXMLElement*>* l = &list; l->Count(); l = &(*l)[0]->GetChildren())
        ++depth;
    EXPECT_EQ(depth, ZXMLElement::kMaxDepth);
    ZXMLElement::DeleteAll(list);
}

TEST(ZXMLTest, ReplyNodesCopyWhole)
{
    ZXMLNode root;
    const char* text = "<a k='v'><b>t</b></a>";
    ASSERT_TRUE(ZXMLParser::Parse(root, &text, true));
    ZXMLNode copy(root);
    copy.GetChild("a").GetChild("b").GetText() = "changed";
    EXPECT_STREQ(root.GetChild("a").GetChild("b").GetText().GetText(), "t");
    ZXMLNode assigned;
    assigned = root;
    EXPECT_EQ(Describe(assigned), Describe(root));
}
} // namespace
