/*
 * Checks an ordered map, kept as a height-balanced binary tree, both by its contents and by the
 * exact shape of its nodes. Shape turns a tree into text, and TreeIsSound walks the nodes to check
 * links, stored heights, balance and count. Random operations run the map in step with two models:
 * RefTree, whose shapes it must match, and std::map, whose entries it must match. Further tests
 * pin down key order, nodes that stay in place, iterator markers, copying, destruction of values
 * and maps nested in maps. The random runs use fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"

namespace
{
typedef ZMap<i32, i32> IntMap;

// Overload resolution on the key picks one of these, so Shape and the error texts work for each
// key type listed here. A new key type needs its own overload first.
std::string KeyText(i32 k) { return std::to_string(k); }
std::string KeyText(u32 k) { return std::to_string(k); }
std::string KeyText(const ZHashedString& k) { return std::to_string(k.GetValue()); }
std::string KeyText(const ZString& k) { return k.GetText(); }

// "k" for a leaf, "k(L,R)" otherwise, "." for a missing child.
template <class N>
std::string Shape(const N* n)
{
    // Children are visited only when at least one exists, so the point marks the missing sibling:
    // 2 with just a right child 3 reads "2(.,3)".
    if (!n)
        return ".";
    std::string s = KeyText(n->key);
    if (n->left || n->right)
        s += "(" + Shape(n->left) + "," + Shape(n->right) + ")";
    return s;
}

// An empty map gives an empty string rather than the point Shape returns for null; the table of
// shapes and the comparison with RefTree use the same convention.
template <class M>
std::string ShapeOf(const M& m)
{
    return m.Root() ? Shape(m.Root()) : std::string();
}

// Checks parent links, stored side heights, balance and key order of the
// subtree; returns its height (-1 for none).
template <class M>
int CheckSubtree(const typename M::Node* n, const typename M::Node* parent, u32& nodes, std::string& error)
{
    if (!n)
        return -1;
    // The counter and the error text are shared by the whole recursion, so one walk reports all
    // the broken nodes it meets and the total can be compared with Count.
    ++nodes;
    if (n->parent != parent)
        error += "bad parent at " + KeyText(n->key) + "; ";
    // Compares through the map's own Order, so the check holds for key types whose order is not
    // that of the plain value, such as hashed strings.
    if (n->left && !(M::Order::Compare(n->left->key, n->key) < 0))
        error += "left key not smaller at " + KeyText(n->key) + "; ";
    if (n->right && !(M::Order::Compare(n->right->key, n->key) > 0))
        error += "right key not greater at " + KeyText(n->key) + "; ";
    // A missing child returns -1 and so counts as side height 0, and a leaf child returns 0 and
    // counts as 1. The stored leftHeight and rightHeight must use this same scale.
    const int lh = CheckSubtree<M>(n->left, n, nodes, error) + 1;
    const int rh = CheckSubtree<M>(n->right, n, nodes, error) + 1;
    if (n->leftHeight != lh || n->rightHeight != rh)
        error += "stale heights at " + KeyText(n->key) + "; ";
    if (rh - lh < -1 || rh - lh > 1)
        error += "unbalanced at " + KeyText(n->key) + "; ";
    return lh > rh ? lh : rh;
}

template <class M>
::testing::AssertionResult TreeIsSound(const M& m)
{
    u32 nodes = 0;
    std::string error;
    CheckSubtree<M>(m.Root(), nullptr, nodes, error);
    if (nodes != m.Count())
        error += "count " + std::to_string(m.Count()) + " but " + std::to_string(nodes) + " nodes; ";
    if ((m.Count() == 0) != (m.Root() == nullptr))
        error += "root and count disagree; ";
    if (error.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
}

// Goes through the iterator rather than the node links, so comparing its result also tests Begin
// and Next.
template <class M>
std::vector<typename M::KeyType> Keys(const M& m)
{
    std::vector<typename M::KeyType> keys;
    for (auto it = m.Begin(); it.IsValid(); it.Next())
        keys.push_back(it.Key());
    return keys;
}

// The slow form of the same tree: every balance decision is preceded by a
// recomputation of all heights from the topmost node, and rotations leave
// heights alone. Used as the oracle for the shapes the map must build.
struct RefTree
{
    struct N
    {
        // A new node starts with both side heights 0, and later inserts and rotations do not touch
        // them. They can be relied on only straight after Compute has run over the tree.
        int key;
        N* left = nullptr;
        N* right = nullptr;
        N* parent = nullptr;
        int lh = 0;
        int rh = 0;
    };
    N* root = nullptr;

    ~RefTree() { Free(root); }
    // Children go first because their pointers are read from the node that is about to be deleted.
    static void Free(N* n)
    {
        if (n)
        {
            Free(n->left);
            Free(n->right);
            delete n;
        }
    }
    // Takes a non-null node and returns the larger side height. A leaf gets 0 and 0; in
    // 3(2(1,.),.) node 2 gets lh 1 and node 3 gets lh 2.
    static int Compute(N* n)
    {
        n->lh = n->left ? 1 + Compute(n->left) : 0;
        n->rh = n->right ? 1 + Compute(n->right) : 0;
        return std::max(n->lh, n->rh);
    }
    // Lifts the left child, which must exist, above n and returns it as the new top of this
    // subtree: 3(2(1,.),.) becomes 2(1,3). The child's right subtree holds keys between the two
    // nodes, so it becomes n's left subtree. The parent's link is updated here, but with no parent
    // the caller has to store the result as the root.
    static N* RotR(N* n)
    {
        N* l = n->left;
        N* p = n->parent;
        l->parent = p;
        n->parent = l;
        n->left = l->right;
        if (n->left)
            n->left->parent = n;
        l->right = n;
        if (p && p->left == n)
            p->left = l;
        else if (p && p->right == n)
            p->right = l;
        return l;
    }
    // Mirror image of RotR: the right child must exist, and its left subtree moves over to n.
    static N* RotL(N* n)
    {
        N* r = n->right;
        N* p = n->parent;
        r->parent = p;
        n->parent = r;
        n->right = r->left;
        if (n->right)
            n->right->parent = n;
        r->left = n;
        if (p && p->left == n)
            p->left = r;
        else if (p && p->right == n)
            p->right = r;
        return r;
    }
    // Climbs to the topmost node and recomputes the whole tree before reading any height, since
    // earlier rotations leave heights stale. Returns the node that now tops the subtree, which is
    // n itself when the balance lies between -1 and 1.
    static N* Rebalance(N* n)
    {
        N* top = n;
        while (top->parent)
            top = top->parent;
        Compute(top);
        const int b = n->rh - n->lh;
        if (b == -2)
        {
            // A left child that leans right has to be turned first. In 3(1(.,2),.) b is -2 and c
            // is 1: RotL gives 3(2(1,.),.), then RotR gives 2(1,3). A single rotation would only
            // produce 1(.,3(2,.)), which is still unbalanced.
            const int c = n->left->rh - n->left->lh;
            if (c == 1)
                n->left = RotL(n->left);
            return RotR(n);
        }
        if (b == 2)
        {
            // With c equal to 0 a single rotation is enough. Erasing 1 from 2(1,4(3,5)) leaves b
            // at 2 and c at 0, and RotL gives 4(2(.,3),5).
            const int c = n->right->rh - n->right->lh;
            if (c == -1)
                n->right = RotR(n->right);
            return RotL(n);
        }
        return n;
    }
    // Rebalances on the way out of the recursion, so the lowest nodes are settled first. Each
    // level stores the returned node because a rotation may have put another one on top. An equal
    // key adds nothing.
    N* InsertNode(N* n, int key)
    {
        if (key < n->key)
        {
            if (n->left)
                n->left = InsertNode(n->left, key);
            else
                n->left = new N{key, nullptr, nullptr, n};
        }
        else if (key > n->key)
        {
            if (n->right)
                n->right = InsertNode(n->right, key);
            else
                n->right = new N{key, nullptr, nullptr, n};
        }
        return Rebalance(n);
    }
    // A rotation at the top changes the topmost node, so root takes whatever the recursion
    // returns.
    void Insert(int key) { root = root ? InsertNode(root, key) : new N{key}; }
    void Erase(int key)
    {
        N* n = root;
        while (n && n->key != key)
            n = key < n->key ? n->left : n->right;
        if (!n)
            return;
        // The replacement is the largest key on the left, or the smallest on the right when there
        // is no left child. It stays null when n is a leaf.
        N* r = nullptr;
        if (n->left)
            for (r = n->left; r->right; r = r->right) {}
        else if (n->right)
            for (r = n->right; r->left; r = r->left) {}
        N* p = n->parent;
        // The climb starts at the lowest node whose subtree changes: r itself if it was n's child,
        // r's old parent if it lay deeper, or p if n was a leaf. This is read now because the
        // relinking below overwrites r->parent.
        N* s = r ? (r->parent == n ? r : r->parent) : p;
        if (r)
        {
            if (p)
                (p->left == n ? p->left : p->right) = r;
            if (r->parent != n)
            {
                // As an end of its chain, r has at most one child, which takes its place. Erasing
                // 5 from 5(2(1,4(3,.)),8(7,9)) picks 4, and 3 moves up under 2.
                N* c = r->left ? r->left : r->right;
                (r->parent->left == r ? r->parent->left : r->parent->right) = c;
                if (c)
                    c->parent = r->parent;
            }
            r->parent = p;
            // If r was n's own child, copying this link would make r its own child.
            if (n->left != r)
            {
                r->left = n->left;
                if (r->left)
                    r->left->parent = r;
            }
            if (n->right != r)
            {
                r->right = n->right;
                if (r->right)
                    r->right->parent = r;
            }
        }
        else if (p)
            (p->left == n ? p->left : p->right) = nullptr;
        delete n;
        // With no parent, r is the new top, or null when the only node was erased. Otherwise root
        // is settled by the climb below.
        if (!p)
            root = r;
        // Rebalance may put another node on top, so the climb goes on from the node it returns.
        // During the loop root holds the top of the subtree just handled; it is the real root
        // again once the node without a parent has been reached.
        for (; s; s = s->parent)
        {
            root = Rebalance(s);
            s = root;
        }
    }
};

// One row of the table test: all inserts run before all erases, and shape is written as Shape
// prints it.
struct ShapeCase
{
    const char* name;
    std::vector<i32> inserts;
    std::vector<i32> erases;
    const char* shape;
};
} // namespace

TEST(ZMap, ShapesAfterInsertAndErase)
{
    const std::vector<i32> oneToSeven = {1, 2, 3, 4, 5, 6, 7};
    // The texts also fix the choices where several balanced trees would do. Erasing 1 from
    // 2(1,4(3,5)) must give 4(2(.,3),5) by one rotation; a double rotation would give 3(2,4(.,5)),
    // which is balanced as well.
    const ShapeCase cases[] = {
        {"ascending: one left rotation", {1, 2, 3}, {}, "2(1,3)"},
        {"descending: one right rotation", {3, 2, 1}, {}, "2(1,3)"},
        {"right-left: double rotation", {1, 3, 2}, {}, "2(1,3)"},
        {"left-right: double rotation", {3, 1, 2}, {}, "2(1,3)"},
        {"1..7 ascending: perfect tree", oneToSeven, {}, "4(2(1,3),6(5,7))"},
        {"erase root: predecessor replaces it", {2, 1, 3}, {2}, "1(.,3)"},
        {"erase root: predecessor deep in the left subtree", oneToSeven, {4}, "3(2(1,.),6(5,7))"},
        {"erase: predecessor is the erased node's child", oneToSeven, {2}, "4(1(.,3),6(5,7))"},
        {"erase: predecessor's left child moves up", {5, 2, 8, 1, 4, 7, 9, 3}, {5}, "4(2(1,3),8(7,9))"},
        {"erase: no left child, successor replaces", {1, 2}, {1}, "2"},
        {"erase: single rotation over a balanced child", {2, 1, 4, 3, 5}, {1}, "4(2(.,3),5)"},
        {"erase: double rotation", {2, 1, 4, 3}, {1}, "3(2,4)"},
        {"erase: the only entry", {1}, {1}, ""},
        {"erase: missing key", {1, 2, 3}, {9}, "2(1,3)"},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntMap m;
        for (i32 k : c.inserts)
            m.Insert(k, k * 10);
        for (i32 k : c.erases)
            m.Erase(k);
        EXPECT_EQ(ShapeOf(m), c.shape);
        EXPECT_TRUE(TreeIsSound(m));
    }
}

TEST(ZMap, ShapesMatchRecomputingAllHeights)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 4; ++round)
    {
        // Sixteen keys make repeated inserts and erases of present keys frequent in the first
        // round; 300 keys give taller trees and longer climbs in the others.
        const int range = round == 0 ? 16 : 300;
        IntMap m;
        RefTree ref;
        for (int op = 0; op < 3000; ++op)
        {
            const i32 key = static_cast<i32>(rng() % range);
            if (rng() % 100 < 55)
            {
                m.Insert(key, key);
                ref.Insert(key);
            }
            else
            {
                m.Erase(key);
                ref.Erase(key);
            }
            // Comparing after each operation names the first one that differs, and the assertion
            // stops there because the two trees would go on apart.
            ASSERT_EQ(ShapeOf(m), ref.root ? Shape(ref.root) : std::string()) << "round " << round << " op " << op;
        }
        EXPECT_TRUE(TreeIsSound(m));
    }
}

TEST(ZMap, RandomOperationsAgreeWithStdMap)
{
    std::mt19937 rng(20240611);
    IntMap m;
    std::map<i32, i32> model;
    for (int op = 0; op < 60000; ++op)
    {
        // Keys run from -2500 to 2499, so negative ones take part too.
        const i32 key = static_cast<i32>(rng() % 5000) - 2500;
        const u32 what = rng() % 100;
        if (what < 50)
        {
            m.Insert(key, op);
            model[key] = op;
        }
        else if (what < 60)
        {
            // On a missing key std::map starts the value at 0, so both sides must end at 1. This
            // also checks that FindOrInsert does not leave a new integer unset.
            m.FindOrInsert(key) += 1;
            model[key] += 1;
        }
        else
        {
            m.Erase(key);
            model.erase(key);
        }
        // A full walk and comparison is slow, so it runs after every thousandth operation, 60
        // times in all.
        if (op % 1000 == 999)
        {
            ASSERT_TRUE(TreeIsSound(m)) << "after op " << op;
            std::vector<std::pair<i32, i32>> walked;
            for (auto it = m.Begin(); it.IsValid(); it.Next())
                walked.emplace_back(it.Key(), it.Value());
            const std::vector<std::pair<i32, i32>> expected(model.begin(), model.end());
            ASSERT_EQ(walked, expected) << "after op " << op;
        }
    }
    // Empty it completely.
    while (!model.empty())
    {
        // The map's erase comes first because it reads the key from the model's first element; the
        // next line removes that element.
        m.Erase(model.begin()->first);
        model.erase(model.begin());
    }
    EXPECT_EQ(m.Count(), 0u);
    EXPECT_EQ(m.Root(), nullptr);
}

TEST(ZMap, IntegerKeyOrder)
{
    ZMap<i32, int> s;
    ZMap<u32, int> u;
    for (i32 k : {5, -1, 0})
    {
        s.Insert(k, 0);
        // The cast turns -1 into 4294967295, so the same three inputs sort last-to-first
        // differently: -1 leads in the signed map and ends the unsigned one.
        u.Insert(static_cast<u32>(k), 0);
    }
    EXPECT_EQ(Keys(s), (std::vector<i32>{-1, 0, 5}));
    EXPECT_EQ(Keys(u), (std::vector<u32>{0u, 5u, 4294967295u}));
    EXPECT_TRUE(TreeIsSound(u));

    int slots[3];
    ZMap<int*, int> p;
    // The pointers lie in one array, so address order equals index order whatever order they are
    // inserted in.
    for (int i : {2, 0, 1})
        p.Insert(&slots[i], i);
    std::vector<int> byAddress;
    for (const auto& n : p)
        byAddress.push_back(n.value);
    EXPECT_EQ(byAddress, (std::vector<int>{0, 1, 2}));
}

TEST(ZMap, HashedStringKeysCompareAsSignedValues)
{
    ZMap<ZHashedString, int> m;
    for (u32 v : {1u, 0x80000000u, 0xFFFFFFFFu, 0u, 0x7FFFFFFFu})
        m.Insert(ZHashedString::FromValue(v), static_cast<int>(v & 0xFF));
    std::vector<u32> order;
    for (auto it = m.Begin(); it.IsValid(); it.Next())
        order.push_back(it.Key().GetValue());
    // Read as signed 32-bit numbers these are -2147483648, -1, 0, 1 and 2147483647. An unsigned
    // comparison would put 0 first.
    EXPECT_EQ(order, (std::vector<u32>{0x80000000u, 0xFFFFFFFFu, 0u, 1u, 0x7FFFFFFFu}));
    EXPECT_TRUE(TreeIsSound(m));
    EXPECT_TRUE(m.Contains(ZHashedString::FromValue(0xFFFFFFFFu)));
    EXPECT_FALSE(m.Contains(ZHashedString::FromValue(2u)));
}

TEST(ZMap, StringKeysCompareBytewiseUnsignedAndCaseSensitive)
{
    ZMap<ZString, ZString> m;
    for (const char* text : {"ab", "a", "B", "", "A", "\xC3\xA9", "z", "abc"})
        m.Insert(ZString(text), ZString(text));
    std::vector<std::string> order;
    for (auto it = m.Begin(); it.IsValid(); it.Next())
        order.push_back(it.Key().GetText());
    // A prefix comes before the longer string, and upper case before lower case. The byte C3 is
    // 195 when unsigned and so follows z, which is 122; as a signed char it would be -61 and sort
    // before A.
    EXPECT_EQ(order, (std::vector<std::string>{"", "A", "B", "a", "ab", "abc", "z", "\xC3\xA9"}));
    EXPECT_TRUE(TreeIsSound(m));

    m.Insert(ZString("a"), ZString("second"));
    EXPECT_EQ(m.Count(), 8u);
    EXPECT_STREQ(m.Get(ZString("a")).GetText(), "second");
    EXPECT_STREQ(m.Get(ZString("A")).GetText(), "A");
    EXPECT_FALSE(m.Contains(ZString("AB")));
    EXPECT_TRUE(m.Get(ZString("missing")).IsEmpty());
    m.Erase(ZString("ab"));
    EXPECT_FALSE(m.Contains(ZString("ab")));
    EXPECT_TRUE(m.Contains(ZString("abc")));
    EXPECT_TRUE(TreeIsSound(m));
}

TEST(ZMap, InsertingAnExistingKeyReplacesTheValueInPlace)
{
    IntMap m;
    for (i32 k = 1; k <= 5; ++k)
        m.Insert(k, k);
    // The node pointer and the shape are kept from before the second insert, to show that
    // replacing a value neither swaps the node nor moves the tree.
    IntMap::Node* node = m.FindNode(3);
    const std::string shape = ShapeOf(m);
    m.Insert(3, 300);
    EXPECT_EQ(m.Count(), 5u);
    EXPECT_EQ(m.FindNode(3), node);
    EXPECT_EQ(node->value, 300);
    EXPECT_EQ(ShapeOf(m), shape);
}

TEST(ZMap, FindOrInsertAddsADefaultOnceAndReturnsTheSameReference)
{
    IntMap m;
    m.Insert(1, 11);
    i32& a = m.FindOrInsert(7);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(m.Count(), 2u);
    a = 70;
    i32& b = m.FindOrInsert(7);
    // Equal addresses show that the second call found the entry made by the first, so a value
    // written through one reference is seen through the other.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b, 70);
    EXPECT_EQ(m.Count(), 2u);
    EXPECT_EQ(m.FindOrInsert(1), 11);
}

TEST(ZMap, LookupsOfMissingKeys)
{
    IntMap m;
    EXPECT_EQ(m.FindNode(1), nullptr);
    EXPECT_FALSE(m.Contains(1));
    m.Insert(1, 10);
    m.Insert(2, 20);

    // Get: shared default, nothing inserted.
    const i32& missing = m.Get(5);
    EXPECT_EQ(missing, 0);
    // Two different missing keys, asked for through two methods, give one address: the default is
    // a shared object, not one made for each call.
    EXPECT_EQ(&m.FindOrDefault(6), &missing);
    EXPECT_EQ(m.Count(), 2u);
    EXPECT_EQ(m.Get(2), 20);
    EXPECT_EQ(m.Find(2), m.FindNode(2));
    EXPECT_TRUE(m.ContainsNode(2));
    EXPECT_FALSE(m.Contains(5));

    // GetValue: a copy, inserting a default entry.
    EXPECT_EQ(m.GetValue(9), 0);
    // Unlike Get, GetValue on a missing key grows the map, here from 2 entries to 3, so it is not
    // a pure lookup.
    EXPECT_EQ(m.Count(), 3u);
    EXPECT_TRUE(m.Contains(9));
    EXPECT_EQ(m.GetValue(1), 10);
    EXPECT_EQ(m.Count(), 3u);

    // A map of maps hands out one shared empty map.
    ZMap<i32, IntMap> outer;
    const IntMap& none = outer.Get(4);
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(&outer.Get(8), &none);
    EXPECT_EQ(outer.Count(), 0u);
}

TEST(ZMap, ValueReferencesSurviveOtherInsertsAndErases)
{
    IntMap m;
    m.Insert(500, 42);
    // The address is held across 3000 steps that skip key 500. Erasing must therefore relink nodes
    // and never copy a neighbour's entry into another node, since that would move a value someone
    // still points to.
    i32* value = &m.FindOrInsert(500);
    IntMap::Node* node = m.FindNode(500);
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i)
    {
        const i32 k = static_cast<i32>(rng() % 1000);
        if (k == 500)
            continue;
        // Each third step erases and the others insert, so rotations and replacements happen
        // around the held node.
        if (i % 3 == 2)
            m.Erase(k);
        else
            m.Insert(k, i);
    }
    EXPECT_EQ(m.FindNode(500), node);
    EXPECT_EQ(&m.FindOrInsert(500), value);
    EXPECT_EQ(*value, 42);
    EXPECT_TRUE(TreeIsSound(m));
}

TEST(ZMap, Iteration)
{
    IntMap m;
    EXPECT_FALSE(m.Begin().IsValid());
    int visits = 0;
    for (auto& n : m)
        visits += n.key;
    EXPECT_EQ(visits, 0);

    m.Insert(4, 40);
    // This iterator is kept past the end of a single entry, to show that one more Next does not
    // wrap round or leave the end marker.
    IntMap::Iterator it = m.Begin();
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it.Key(), 4);
    EXPECT_EQ(it.Value(), 40);
    it.Next();
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.GetNode(), IntMap::PastEnd());
    it.Next(); // stays past the end
    EXPECT_EQ(it.GetNode(), IntMap::PastEnd());

    for (i32 k : {9, 1, 6, 3})
        m.Insert(k, k * 10);

    // From the before-the-first marker, Next lands on the smallest key.
    IntMap::Iterator before(IntMap::BeforeFirst(), &m);
    EXPECT_FALSE(before.IsValid());
    before.Next();
    ASSERT_TRUE(before.IsValid());
    EXPECT_EQ(before.Key(), 1);
    // With no entry to land on, Next leaves the iterator at the before-the-first marker instead of
    // moving it to the end marker. Loops should test IsValid, which is false for both.
    IntMap empty;
    IntMap::Iterator beforeEmpty(IntMap::BeforeFirst(), &empty);
    beforeEmpty.Next();
    EXPECT_EQ(beforeEmpty.GetNode(), IntMap::BeforeFirst());

    // Values can be changed through the iterator and range-for.
    for (IntMap::Iterator i = m.Begin(); i.IsValid(); i.Next())
        i.Value() += 1;
    std::vector<std::pair<i32, i32>> seen;
    const IntMap& cm = m;
    for (const auto& n : cm)
        seen.emplace_back(n.key, n.value);
    EXPECT_EQ(seen, (std::vector<std::pair<i32, i32>>{{1, 11}, {3, 31}, {4, 41}, {6, 61}, {9, 91}}));
    EXPECT_EQ(Keys(cm), (std::vector<i32>{1, 3, 4, 6, 9}));
}

TEST(ZMap, CopyingRebuildsByAscendingInsertion)
{
    IntMap src;
    for (i32 k : {4, 2, 6, 1, 3, 5, 7})
        src.Insert(k, k * 10);
    // Leaves the source as 3(2(1,.),6(5,7)). Ascending insertion of the same keys gives
    // 5(2(1,3),6(.,7)), so the shape comparison below can tell a rebuild from a node-by-node copy.
    src.Erase(4);

    IntMap copy(src);
    EXPECT_EQ(Keys(copy), Keys(src));
    EXPECT_EQ(copy.Get(7), 70);
    EXPECT_TRUE(TreeIsSound(copy));

    IntMap ascending;
    for (i32 k : {1, 2, 3, 5, 6, 7})
        ascending.Insert(k, 0);
    EXPECT_EQ(ShapeOf(copy), ShapeOf(ascending));

    IntMap target;
    target.Insert(100, 1);
    // Assignment must drop key 100 altogether and replace the 999 under key 3 with the source's
    // 30.
    target.Insert(3, 999);
    target = src;
    EXPECT_EQ(Keys(target), (std::vector<i32>{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(target.Get(3), 30);
    EXPECT_EQ(target.Count(), 6u);

    // Assigns the map to itself through a reference. An assignment that cleared the target and
    // then read the source would leave it empty.
    IntMap& alias = target;
    target = alias;
    EXPECT_EQ(Keys(target), (std::vector<i32>{1, 2, 3, 5, 6, 7}));

    // CopyTo merges: other keys stay, equal keys take the source's value.
    IntMap merged;
    merged.Insert(3, -3);
    merged.Insert(50, -50);
    src.CopyTo(merged);
    EXPECT_EQ(Keys(merged), (std::vector<i32>{1, 2, 3, 5, 6, 7, 50}));
    EXPECT_EQ(merged.Get(3), 30);
    EXPECT_EQ(merged.Get(50), -50);
}

namespace
{
// Records its id in the list that deleted points to. The destructor uses that pointer unchecked,
// so a test has to set it before any object of this type dies.
struct Owned
{
    static std::vector<int>* deleted;
    int id;
    explicit Owned(int id) : id(id) {}
    // Virtual because the map holds Owned pointers, and deleting an OwnedChild through one must
    // run the child's destructor too.
    virtual ~Owned() { deleted->push_back(id); }
};
std::vector<int>* Owned::deleted = nullptr;

struct OwnedChild : Owned
{
    static int childDestructions;
    explicit OwnedChild(int id) : Owned(id) {}
    ~OwnedChild() override { ++childDestructions; }
};
int OwnedChild::childDestructions = 0;

// live goes up in both constructors and down in the destructor, so it equals the number of
// existing objects. Assignment creates no object and leaves it alone.
struct Counted
{
    static int live;
    int v = 0;
    Counted() { ++live; }
    Counted(const Counted& o) : v(o.v) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};
int Counted::live = 0;
} // namespace

TEST(ZMap, DeleteAllDeletesOwnedValuesInKeyOrderThenClears)
{
    std::vector<int> deleted;
    Owned::deleted = &deleted;
    OwnedChild::childDestructions = 0;
    ZMap<i32, Owned*> m;
    m.Insert(3, new Owned(3));
    m.Insert(1, new OwnedChild(1));
    m.Insert(2, nullptr);
    m.Insert(5, new Owned(5));
    m.DeleteAll();
    // Key order is 1, 3, 5 although 3 went in first. The null under key 2 adds no record, so null
    // values are allowed.
    EXPECT_EQ(deleted, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(OwnedChild::childDestructions, 1);
    EXPECT_EQ(m.Count(), 0u);
    EXPECT_EQ(m.Root(), nullptr);
    // The list is local to this test, so the static pointer must not outlive it.
    Owned::deleted = nullptr;
}

TEST(ZMap, EraseClearAndDestructionDestroyValues)
{
    Counted::live = 0;
    {
        ZMap<i32, Counted> m;
        for (i32 k = 0; k < 50; ++k)
            m.FindOrInsert(k).v = k;
        EXPECT_EQ(Counted::live, 50);
        m.Erase(10);
        // A missing key must destroy nothing, so the count falls by just one over the two erases.
        m.Erase(999);
        EXPECT_EQ(Counted::live, 49);
        m.Clear();
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(m.Count(), 0u);
        EXPECT_EQ(m.Root(), nullptr);
        // These two entries are left in the map on purpose, so that the check after the block
        // tests the map's destructor.
        m.FindOrInsert(1);
        m.FindOrInsert(2);
    }
    EXPECT_EQ(Counted::live, 0);
}

namespace
{
template <class M>
concept HasPairHelpers = requires(M m, const typename M::KeyType k) {
    m.GetPairValue(k, k);
    m.ErasePair(k, k);
};
template <class M>
concept HasTranslateKey = requires(const M m, typename M::KeyType k) { m.TranslateKey(k); };

static_assert(HasPairHelpers<ZMap<i32, ZMap<i32, i32>>>);
static_assert(!HasPairHelpers<ZMap<i32, i32>>);
// The inner key type differs from the outer one here. An i32 would convert to u32, so a false
// result shows that the helpers demand the same type, not just a convertible one.
static_assert(!HasPairHelpers<ZMap<i32, ZMap<u32, i32>>>);
static_assert(HasTranslateKey<ZMap<i32, i32>>);
// A pointer value cannot stand in for an integer key, so such a map does not offer TranslateKey.
static_assert(!HasTranslateKey<ZMap<i32, Owned*>>);
} // namespace

TEST(ZMap, MapsOfMaps)
{
    ZMap<i32, IntMap> rooms;
    // The first call creates the inner map for key 2 and the second finds it again; both return a
    // reference, so the inserts reach the stored map.
    rooms.FindOrInsert(2).Insert(7, 27);
    rooms.FindOrInsert(2).Insert(8, 28);
    rooms.FindOrInsert(3).Insert(7, 37);

    EXPECT_EQ(rooms.GetPairValue(2, 7), 27);
    EXPECT_EQ(rooms.GetPairValue(3, 7), 37);
    // The inner key is missing here and the outer key is missing in the next check. Both read as
    // 0, and the counts afterwards show that nothing was added.
    EXPECT_EQ(rooms.GetPairValue(3, 8), 0);
    EXPECT_EQ(rooms.GetPairValue(9, 7), 0);
    EXPECT_EQ(rooms.Count(), 2u);
    EXPECT_EQ(rooms.Get(3).Count(), 1u);

    rooms.ErasePair(2, 7);
    rooms.ErasePair(9, 7); // no inner map: nothing happens
    rooms.ErasePair(3, 1); // no such inner key
    EXPECT_EQ(rooms.Count(), 2u);
    EXPECT_FALSE(rooms.Get(2).Contains(7));
    EXPECT_EQ(rooms.GetPairValue(2, 8), 28);
    EXPECT_EQ(rooms.Get(3).Count(), 1u);

    // Copies of a map of maps are deep.
    ZMap<i32, IntMap> copy = rooms;
    copy.FindOrInsert(2).Insert(8, -1);
    EXPECT_EQ(rooms.GetPairValue(2, 8), 28);
    EXPECT_EQ(copy.GetPairValue(2, 8), -1);

    IntMap translate;
    // TranslateKey writes the found value back into its argument, so 10 becomes 100, while the
    // unknown 11 stays as it is.
    translate.Insert(10, 100);
    i32 key = 10;
    translate.TranslateKey(key);
    EXPECT_EQ(key, 100);
    key = 11;
    translate.TranslateKey(key);
    EXPECT_EQ(key, 11);
}
