#pragma once
// Experiment descriptors and session variables: a name of at most 40
// characters and a value of one of four kinds (integer, float, text of at
// most 30 characters, comment of at most 200 characters). The stored field
// widths are those of the experiment file.
//
// Threading: plain objects, used on the user-interface thread (and by the
// experiment-list jobs under the list's lock).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brennot {

enum DescriptorKind : std::int32_t {
    kDescrInt = 0,
    kDescrFloat = 1,
    kDescrText = 2,
    kDescrComment = 3,
};

/// Stored widths of the text fields of the experiment store's files.
inline constexpr std::size_t kNameChars = 40;
inline constexpr std::size_t kTextChars = 30;
inline constexpr std::size_t kCommentChars = 200;
inline constexpr int kMaxDescriptors = 20;
inline constexpr int kMaxSessionVariables = 20;

/// The text up to its first NUL, cut to at most `limit` bytes.
std::string LimitText(std::string_view text, std::size_t limit);

class HZN_BasicDescr {
public:
    virtual ~HZN_BasicDescr() = default;
    HZN_BasicDescr(const HZN_BasicDescr&) = delete;
    HZN_BasicDescr& operator=(const HZN_BasicDescr&) = delete;

    const std::string& GetName() const { return name_; }
    /// Clears the name, then keeps at most 40 characters.
    void SetName(std::string_view name) { name_ = LimitText(name, kNameChars); }
    std::int32_t GetType() const { return type_; }
    /// The type when it is 0-3, else -1.
    std::int32_t GetKind() const { return type_ >= kDescrInt && type_ <= kDescrComment ? type_ : -1; }

    virtual std::int32_t GetIntValue() const { return 0; }
    virtual float GetFloatValue() const { return 0.0f; }
    virtual std::string GetTextValue() const { return std::string(); }

    /// A descriptor of the given kind with an empty name and value; null for
    /// a kind outside 0-3.
    static std::unique_ptr<HZN_BasicDescr> Create(std::int32_t kind);
    /// A copy with the same name, kind and value.
    std::unique_ptr<HZN_BasicDescr> Clone() const;
    /// Same kind, name and value.
    bool Equals(const HZN_BasicDescr& other) const;

protected:
    explicit HZN_BasicDescr(std::int32_t type) : type_(type) {}
    std::string name_;
    std::int32_t type_;
};

class HZN_IntDescr : public HZN_BasicDescr {
public:
    HZN_IntDescr() : HZN_BasicDescr(kDescrInt) {}
    std::int32_t GetIntValue() const override { return value_; }
    void SetValue(std::int32_t v) { value_ = v; }

private:
    std::int32_t value_ = 0;
};

class HZN_FloatDescr : public HZN_BasicDescr {
public:
    HZN_FloatDescr() : HZN_BasicDescr(kDescrFloat) {}
    float GetFloatValue() const override { return value_; }
    void SetValue(float v) { value_ = v; }

private:
    float value_ = 0.0f;
};

class HZN_StringDescr : public HZN_BasicDescr {
public:
    HZN_StringDescr() : HZN_BasicDescr(kDescrText) {}
    std::string GetTextValue() const override { return value_; }
    /// Clears the text, then keeps at most 30 characters.
    void SetValue(std::string_view v) { value_ = LimitText(v, kTextChars); }

private:
    std::string value_;
};

class HZN_CommentDescr : public HZN_BasicDescr {
public:
    HZN_CommentDescr() : HZN_BasicDescr(kDescrComment) {}
    std::string GetTextValue() const override { return value_; }
    /// Keeps at most 200 characters.
    void SetValue(std::string_view v) { value_ = LimitText(v, kCommentChars); }

private:
    std::string value_;
};

using DescriptorList = std::vector<std::unique_ptr<HZN_BasicDescr>>;

/// Descriptors kept as the experiment store keeps them: kinds 0-2 in one
/// list, comments in another, and the kind of every entry in file order.
struct DescriptorSet {
    DescriptorList values;            ///< kinds 0-2
    DescriptorList comments;          ///< kind 3
    std::vector<std::int32_t> types;  ///< one per entry, in file order

    int Count() const { return static_cast<int>(types.size()); }
    /// Appends a descriptor to its list and its kind to the types.
    void Add(std::unique_ptr<HZN_BasicDescr> d);
    /// The entries in file order (values and comments interleaved by types).
    std::vector<const HZN_BasicDescr*> InFileOrder() const;
    /// Deletes every entry (last first).
    void Clear();
    void CopyFrom(const DescriptorSet& other);
    bool Equals(const DescriptorSet& other) const;
};

}  // namespace brennot
