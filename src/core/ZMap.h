// The engine's ordered map.
//
// A height-balanced (AVL) search tree of individually allocated nodes with
// parent links. Keys are unique; inserting an existing key replaces its
// value. Nodes never move once allocated, so a reference to a value stays
// valid until its entry is erased or the map is cleared.
//
// Every node stores the heights of its two sides. They are kept exact
// incrementally: a balance decision only ever reads the side heights of the
// node being balanced and of its child, and those are brought up to date on
// the way up from the changed spot and by each rotation. Balance decisions,
// and so the tree shapes, are those of recomputing every height from scratch
// before each decision.
//
// Key order (ZMapKeyOrder): built-in integers by their own order (i32 signed,
// u32 unsigned), pointers by address; ZHashedString by its value read as a signed 32-bit integer;
// ZString byte-wise on the text up to its terminating zero, bytes unsigned,
// case-sensitive ("B" < "a" < "ab").
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "core/ZTypes.h"

class ZString;
class ZHashedString;

// Three-way key comparison: below 0, 0 or above 0 as a is before, equal to or
// after b.
template <class K>
struct ZMapKeyOrder
{
    static i32 Compare(const K& a, const K& b)
    {
        const std::less<K> less;
        return less(a, b) ? -1 : (less(b, a) ? 1 : 0);
    }
};

// The string kinds are only declared here; the comparisons are member
// templates so that their bodies are compiled where the map is used, with the
// key class complete, and this header needs neither string header.
template <>
struct ZMapKeyOrder<ZHashedString>
{
    template <class H>
    static i32 Compare(const H& a, const H& b)
    {
        const i32 x = static_cast<i32>(a.GetValue());
        const i32 y = static_cast<i32>(b.GetValue());
        return static_cast<i32>(y < x) - static_cast<i32>(x < y);
    }
};

template <>
struct ZMapKeyOrder<ZString>
{
    template <class S>
    static i32 Compare(const S& a, const S& b)
    {
        const char* x = a.GetText();
        const char* y = b.GetText();
        const u8* p = reinterpret_cast<const u8*>(x ? x : "");
        const u8* q = reinterpret_cast<const u8*>(y ? y : "");
        while (*p && *p == *q)
        {
            ++p;
            ++q;
        }
        return static_cast<i32>(*p) - static_cast<i32>(*q);
    }
};

template <class K, class V>
struct ZMapNode
{
    V value{};
    K key{};
    ZMapNode* left = nullptr;
    ZMapNode* right = nullptr;
    ZMapNode* parent = nullptr;
    i32 leftHeight = 0;  // 0 without a left child, else 1 + its height
    i32 rightHeight = 0; // 0 without a right child, else 1 + its height

    i32 Height() const { return leftHeight > rightHeight ? leftHeight : rightHeight; }
    i32 Balance() const { return rightHeight - leftHeight; }
};

template <class K, class V>
class ZMap;

// Whether M is a map keyed by K (the maps-of-maps helpers need it).
template <class M, class K>
struct ZMapIsMapKeyedBy : std::false_type
{
};
template <class K, class W>
struct ZMapIsMapKeyedBy<ZMap<K, W>, K> : std::true_type
{
};

// The value type of an inner map (void for any other type).
template <class M>
struct ZMapInnerValue
{
    typedef void Type;
};
template <class K, class W>
struct ZMapInnerValue<ZMap<K, W>>
{
    typedef W Type;
};

template <class K, class V>
class ZMap
{
public:
    typedef ZMapNode<K, V> Node;
    typedef K KeyType;
    typedef V ValueType;
    typedef ZMapKeyOrder<K> Order;

    // Marker positions of an iterator.
    static Node* BeforeFirst() { return reinterpret_cast<Node*>(~static_cast<uintptr_t>(0)); }
    static Node* PastEnd() { return reinterpret_cast<Node*>(~static_cast<uintptr_t>(1)); }

    // Position on a node (or a marker) and the map it belongs to. A null
    // position also ends an iteration.
    template <bool IsConst>
    class IteratorOf
    {
    public:
        typedef std::conditional_t<IsConst, const ZMap, ZMap> MapType;
        typedef std::conditional_t<IsConst, const V, V> Value_t;

        IteratorOf() = default;
        IteratorOf(Node* position, MapType* map) : position(position), map(map) {}

        void Next()
        {
            if (!position || position == PastEnd())
                return;
            if (position == BeforeFirst())
            {
                if (map->root)
                    position = Leftmost(map->root);
                return;
            }
            position = Successor(position);
        }

        bool IsValid() const { return position && position != BeforeFirst() && position != PastEnd(); }
        const K& Key() const { return position->key; }
        Value_t& Value() const { return position->value; }
        Node* GetNode() const { return position; }

    private:
        Node* position = nullptr;
        MapType* map = nullptr;
    };
    typedef IteratorOf<false> Iterator;
    typedef IteratorOf<true> ConstIterator;

    ZMap() = default;
    ZMap(const ZMap& other) { other.CopyTo(*this); }
    ~ZMap() { Clear(); }

    // Clears this map, then copies the source's entries in ascending key
    // order. Assigning a map to itself leaves it as it is.
    ZMap& operator=(const ZMap& other)
    {
        if (this != &other)
        {
            Clear();
            other.CopyTo(*this);
        }
        return *this;
    }

    // Inserts the entry, or assigns the value to the existing entry.
    void Insert(const K& key, const V& value) { InsertNode(key, &value); }

    // The value of the key, inserting a default-constructed one when missing.
    V& FindOrInsert(const K& key) { return InsertNode(key, nullptr)->value; }

    Node* FindNode(const K& key) const
    {
        Node* n = root;
        while (n)
        {
            const i32 c = Order::Compare(key, n->key);
            if (c == 0)
                return n;
            n = c < 0 ? n->left : n->right;
        }
        return nullptr;
    }
    Node* Find(const K& key) const { return FindNode(key); }

    bool Contains(const K& key) const { return FindNode(key) != nullptr; }
    bool ContainsNode(const K& key) const { return Contains(key); }

    // The value of the key, or a shared default-constructed value when the
    // key is missing (the map is not changed; callers only read it).
    const V& Get(const K& key) const
    {
        if (const Node* n = FindNode(key))
            return n->value;
        static const V s_default{};
        return s_default;
    }
    const V& FindOrDefault(const K& key) const { return Get(key); }

    // A copy of the value of the key, inserting a default entry when missing.
    V GetValue(const K& key) { return FindOrInsert(key); }

    void Erase(const K& key);

    void Clear()
    {
        if (root)
        {
            DestroySubtree(root);
            delete root;
        }
        root = nullptr;
        count = 0;
    }

    // For maps that own the objects their values point at: deletes every
    // non-null value in key order, then clears the map.
    void DeleteAll()
        requires std::is_pointer_v<V>
    {
        for (Node* n = root ? Leftmost(root) : nullptr; n && n != PastEnd(); n = Successor(n))
            delete n->value;
        Clear();
    }

    // Inserts every entry, in ascending key order, into the destination.
    void CopyTo(ZMap& destination) const
    {
        for (Node* n = root ? Leftmost(root) : nullptr; n && n != PastEnd(); n = Successor(n))
            destination.Insert(n->key, n->value);
    }

    Iterator Begin() { return Iterator(root ? Leftmost(root) : nullptr, this); }
    ConstIterator Begin() const { return ConstIterator(root ? Leftmost(root) : nullptr, this); }

    u32 Count() const { return count; }
    Node* Root() const { return root; }

    // Maps of maps (values are maps with the same key kind).

    // The value under the pair, or a default (0) when either key is missing.
    // Inserts nothing.
    typename ZMapInnerValue<V>::Type GetPairValue(const K& first, const K& second) const
        requires ZMapIsMapKeyedBy<V, K>::value
    {
        if (const Node* outer = FindNode(first))
        {
            if (const auto* inner = outer->value.FindNode(second))
                return inner->value;
        }
        return typename ZMapInnerValue<V>::Type{};
    }

    // Erases the second key from the inner map of the first key, if that
    // inner map exists.
    void ErasePair(const K& first, const K& second)
        requires ZMapIsMapKeyedBy<V, K>::value
    {
        if (Node* outer = FindNode(first))
            outer->value.Erase(second);
    }

    // Translation maps: replaces the key by the value it maps to when it is
    // present, and leaves it otherwise.
    void TranslateKey(K& key) const
        requires std::is_assignable_v<K&, const V&>
    {
        if (const Node* n = FindNode(key))
            key = n->value;
    }

    // Tree walking.
    static Node* Leftmost(Node* n)
    {
        while (n->left)
            n = n->left;
        return n;
    }
    static Node* LeftmostNode(Node* n) { return Leftmost(n); }
    static Node* Rightmost(Node* n)
    {
        while (n->right)
            n = n->right;
        return n;
    }

    // In-order successor, or PastEnd(). Without a right subtree it is the
    // first ancestor whose key is greater than the node's.
    static Node* Successor(Node* n)
    {
        if (n->right)
            return Leftmost(n->right);
        for (Node* a = n->parent; a; a = a->parent)
        {
            if (Order::Compare(a->key, n->key) > 0)
                return a;
        }
        return PastEnd();
    }

    // Range-for over the nodes in ascending key order.
    template <bool IsConst>
    class RangeOf
    {
    public:
        typedef std::conditional_t<IsConst, const Node, Node> Node_t;
        explicit RangeOf(Node* n) : n(n) {}
        Node_t& operator*() const { return *n; }
        Node_t* operator->() const { return n; }
        RangeOf& operator++()
        {
            n = Successor(n);
            if (n == PastEnd())
                n = nullptr;
            return *this;
        }
        bool operator==(const RangeOf& o) const { return n == o.n; }
        bool operator!=(const RangeOf& o) const { return n != o.n; }

    private:
        Node* n;
    };
    RangeOf<false> begin() { return RangeOf<false>(root ? Leftmost(root) : nullptr); }
    RangeOf<false> end() { return RangeOf<false>(nullptr); }
    RangeOf<true> begin() const { return RangeOf<true>(root ? Leftmost(root) : nullptr); }
    RangeOf<true> end() const { return RangeOf<true>(nullptr); }

private:
    Node* InsertNode(const K& key, const V* value);
    void RebalanceUpward(Node* start, bool leftChanged);
    static Node* Rebalance(Node* node);
    static Node* RotateLeft(Node* node);
    static Node* RotateRight(Node* node);
    static void DestroySubtree(Node* n);

    u32 count = 0;
    Node* root = nullptr;
};

// Finds the node of the key, or creates it (default value and key, then the
// given value, if any, and the key assigned) and links it as a leaf, then
// rebalances upward from its parent. With a value, an existing entry takes
// the value. Returns the key's node.
template <class K, class V>
typename ZMap<K, V>::Node* ZMap<K, V>::InsertNode(const K& key, const V* value)
{
    Node* parent = nullptr;
    Node* n = root;
    i32 c = 0;
    while (n)
    {
        c = Order::Compare(key, n->key);
        if (c == 0)
        {
            if (value)
                n->value = *value;
            return n;
        }
        parent = n;
        n = c < 0 ? n->left : n->right;
    }

    Node* created = new Node();
    if (value)
        created->value = *value;
    created->key = key;
    created->parent = parent;
    ++count;
    if (!parent)
    {
        root = created;
        return created;
    }
    if (c < 0)
        parent->left = created;
    else
        parent->right = created;
    RebalanceUpward(parent, c < 0);
    return created;
}

// Rebalances from start towards the top; leftChanged tells which side of
// start changed. The stored heights of start and of the nodes above it are
// still those from before the change, and the side that did not change
// keeps an exact height. Once a subtree's height comes out unchanged, every
// node above keeps its heights and its (valid) balance, so the walk ends.
template <class K, class V>
void ZMap<K, V>::RebalanceUpward(Node* start, bool leftChanged)
{
    Node* n = start;
    while (n)
    {
        const i32 before = n->Height();
        if (leftChanged)
            n->leftHeight = n->left ? 1 + n->left->Height() : 0;
        else
            n->rightHeight = n->right ? 1 + n->right->Height() : 0;
        Node* top = Rebalance(n);
        Node* up = top->parent;
        if (!up)
        {
            root = top;
            return;
        }
        if (top->Height() == before)
            return;
        leftChanged = up->left == top;
        n = up;
    }
}

// Rotates when one side of the node is two higher (the node's side heights
// and those of its children are exact). Returns the node now at the top of
// this subtree.
template <class K, class V>
typename ZMap<K, V>::Node* ZMap<K, V>::Rebalance(Node* node)
{
    const i32 balance = node->Balance();
    if (balance == -2)
    {
        const i32 b = node->left->Balance();
        if (b == -1 || b == 0)
            return RotateRight(node);
        if (b == 1)
        {
            node->left = RotateLeft(node->left);
            return RotateRight(node);
        }
    }
    else if (balance == 2)
    {
        const i32 b = node->right->Balance();
        if (b == 1 || b == 0)
            return RotateLeft(node);
        if (b == -1)
        {
            node->right = RotateRight(node->right);
            return RotateLeft(node);
        }
    }
    return node;
}

// Lifts the left child into the node's place; the parent's link follows.
// The two nodes' side heights follow from the stored ones.
template <class K, class V>
typename ZMap<K, V>::Node* ZMap<K, V>::RotateRight(Node* node)
{
    Node* l = node->left;
    if (!l)
        return node;
    Node* p = node->parent;
    l->parent = p;
    node->parent = l;
    node->left = l->right;
    if (node->left)
        node->left->parent = node;
    l->right = node;
    if (p)
    {
        if (p->left == node)
            p->left = l;
        else if (p->right == node)
            p->right = l;
    }
    node->leftHeight = l->rightHeight;
    l->rightHeight = 1 + node->Height();
    return l;
}

// Mirror of RotateRight.
template <class K, class V>
typename ZMap<K, V>::Node* ZMap<K, V>::RotateLeft(Node* node)
{
    Node* r = node->right;
    if (!r)
        return node;
    Node* p = node->parent;
    r->parent = p;
    node->parent = r;
    node->right = r->left;
    if (node->right)
        node->right->parent = node;
    r->left = node;
    if (p)
    {
        if (p->left == node)
            p->left = r;
        else if (p->right == node)
            p->right = r;
    }
    node->rightHeight = r->leftHeight;
    r->leftHeight = 1 + node->Height();
    return r;
}

// Removes the key's node. A node with children is replaced by its in-order
// predecessor (or, without a left subtree, its successor); rebalancing
// starts at the replacement's old parent, or at the replacement itself when
// that parent was the erased node, or at the erased node's parent when it
// had no children.
template <class K, class V>
void ZMap<K, V>::Erase(const K& key)
{
    Node* n = FindNode(key);
    if (!n)
    {
        if (count == 0)
            root = nullptr;
        return;
    }
    --count;

    Node* r = nullptr;
    if (n->left)
        r = Rightmost(n->left);
    else if (n->right)
        r = Leftmost(n->right);

    Node* p = n->parent;
    Node* start;
    bool leftChanged;
    if (r)
    {
        Node* rp = r->parent;
        start = rp == n ? r : rp;
        // The side that lost a node: r's side of its old parent, or, when r
        // moves up from under n, r's own subtree side.
        leftChanged = rp->left == r;
        if (rp != n)
        {
            // r has at most one child; it takes r's old place.
            Node* child = r->left ? r->left : r->right;
            if (rp->left == r)
                rp->left = child;
            else
                rp->right = child;
            if (child)
                child->parent = rp;
        }
        r->parent = p;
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
        // r stands where n stood: it starts from n's heights, which the walk
        // compares against and which stay exact if the walk ends below r.
        r->leftHeight = n->leftHeight;
        r->rightHeight = n->rightHeight;
        if (!p)
            root = r;
        else if (p->left == n)
            p->left = r;
        else
            p->right = r;
    }
    else
    {
        start = p;
        leftChanged = p && p->left == n;
        if (!p)
            root = nullptr;
        else if (p->left == n)
            p->left = nullptr;
        else
            p->right = nullptr;
    }

    n->left = n->right = n->parent = nullptr;
    delete n;

    RebalanceUpward(start, leftChanged);
    if (count == 0)
        root = nullptr;
}

// Destroys and frees both subtrees of the node (left before right), then
// the node's value and key go with the node when its caller frees it.
template <class K, class V>
void ZMap<K, V>::DestroySubtree(Node* n)
{
    if (n->left)
    {
        DestroySubtree(n->left);
        delete n->left;
        n->left = nullptr;
    }
    if (n->right)
    {
        DestroySubtree(n->right);
        delete n->right;
        n->right = nullptr;
    }
}
