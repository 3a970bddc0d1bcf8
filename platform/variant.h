// A value of one of several kinds, as the host runtime passes untyped data around: empty, null,
// signed and unsigned integers of 8 to 64 bits, Single, Double, currency, date, Boolean, string,
// and arrays of variants (which may nest). Kinds carry the OLE Automation type codes, so a text
// that reports a kind by number uses the numbering applications know.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zeb {

enum TVarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,  // int16
  varInteger = 3,   // int32
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varBoolean = 11,
  varShortInt = 16,  // int8
  varByte = 17,      // uint8
  varWord = 18,      // uint16
  varLongWord = 19,  // uint32
  varInt64 = 20,
  varUInt64 = 21,
  varString = 256,  // the runtime's 8-bit string
  varArray = 0x2000,
};

// Fixed-point money: the value times 10000, as a 64-bit integer.
struct TCurrency {
  int64_t Scaled = 0;
  friend bool operator==(TCurrency, TCurrency) = default;
};

// A date/time held by a variant (days since 1899-12-30, fraction = time of day).
struct TVarDate {
  double Value = 0;
  friend bool operator==(TVarDate, TVarDate) = default;
};

class TVariant {
 public:
  struct Empty {
    friend bool operator==(Empty, Empty) = default;
  };
  struct Null {
    friend bool operator==(Null, Null) = default;
  };
  // An array keeps its lower bound; its upper bound is Low + size - 1 (so an empty array
  // starting at 0 has the upper bound -1).
  struct Array {
    int Low = 0;
    std::vector<TVariant> Elements;
    friend bool operator==(const Array&, const Array&) = default;
  };

  using Storage =
      std::variant<Empty, Null, int8_t, int16_t, int32_t, int64_t, uint8_t, uint16_t, uint32_t,
                   uint64_t, float, double, TCurrency, TVarDate, bool, std::string, Array>;

  TVariant() = default;
  TVariant(Null) : FValue(Null{}) {}
  TVariant(int8_t v) : FValue(v) {}
  TVariant(int16_t v) : FValue(v) {}
  TVariant(int32_t v) : FValue(v) {}
  TVariant(int64_t v) : FValue(v) {}
  TVariant(uint8_t v) : FValue(v) {}
  TVariant(uint16_t v) : FValue(v) {}
  TVariant(uint32_t v) : FValue(v) {}
  TVariant(uint64_t v) : FValue(v) {}
  TVariant(float v) : FValue(v) {}
  TVariant(double v) : FValue(v) {}
  TVariant(TCurrency v) : FValue(v) {}
  TVariant(TVarDate v) : FValue(v) {}
  TVariant(bool v) : FValue(v) {}
  TVariant(std::string v) : FValue(std::move(v)) {}
  TVariant(const char* v) : FValue(std::string(v)) {}
  TVariant(Array v) : FValue(std::move(v)) {}

  // An array of the given elements, indexed from low.
  static TVariant MakeArray(std::vector<TVariant> elements, int low = 0) {
    return TVariant(Array{low, std::move(elements)});
  }

  TVarType VarType() const;
  bool IsEmpty() const { return std::holds_alternative<Empty>(FValue); }
  bool IsNull() const { return std::holds_alternative<Null>(FValue); }
  bool IsArray() const { return std::holds_alternative<Array>(FValue); }

  // Bounds and elements of an array; a scalar has no elements (low 0, high -1).
  int LowBound() const;
  int HighBound() const;
  // The element at index i (LowBound..HighBound); outside the bounds or on a scalar: EListError.
  const TVariant& Element(int i) const;

  const Storage& Value() const { return FValue; }
  template <class T>
  const T* TryGet() const {
    return std::get_if<T>(&FValue);
  }

  friend bool operator==(const TVariant&, const TVariant&) = default;

 private:
  Storage FValue;
};

}  // namespace zeb
