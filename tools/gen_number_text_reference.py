#!/usr/bin/python3
"""Reference tables for tests/core/stringl_numbers_test.cpp.

Texts come from Python alone, independently of the C++ library:
- shortest round-trip texts: the digits of repr() (the shortest decimal that reads back to the
  same double) laid out as std::to_chars does without a format - fixed or printf-style
  exponent notation ("1e+22", at least two exponent digits), whichever is shorter, fixed on a
  tie;
- the scientific layout of width W: format(abs(x), '.{W-9}E') (correctly rounded, ties to
  even), the exponent widened to four digits, a blank or '-' in front (-0 gets the blank),
  padded with blanks to W.

Run with Debian's /usr/bin/python3:

    tools/gen_number_text_reference.py > tests/core/stringl_numbers_reference.inc

The output is that file whole: its first line is the command, then one array per table, of the
row types the test declares. Doubles are written as their repr(), which a C++ literal reads back
to the same double.
"""
import decimal
import sys

DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min
DENORM_MIN = 5e-324
DENORM_MAX = DBL_MIN - DENORM_MIN

SHORTEST_VALUES = [
    0.0, -0.0, DENORM_MIN, -DENORM_MIN, DENORM_MAX, DBL_MIN, DBL_MAX, -DBL_MAX,
    0.1, 0.3, 1 / 3, -2 / 3, 1.5, 100.0, 1e15, 1e16, 1e21, 1e22, 1e23,
    123456789012345680.0, 9007199254740993.0, 1e-5, 2.5e-05, 1e-7, 0.000123,
    -2.2250738585072014e-308, 4.35, 1e300, 1e-300,
]

SCIENTIFIC_CASES = [
    (1234.5, 13), (-1234.5, 13), (0.0, 13), (-0.0, 13), (1.5, 10), (1.5, 9),
    (2.5, 9), (0.125, 10), (9.99995, 13), (-9.99995, 13), (1234.5, 5), (1234.5, 0),
    (DENORM_MIN, 26), (DENORM_MAX, 26), (DBL_MAX, 26), (-DBL_MIN, 14), (1e100, 14),
    (-1e-100, 14), (123.456, 35), (0.1, 40), (1e-7, 16), (12345.6789, 13),
]


def shortest_text(x):
    sign = "-" if str(x).startswith("-") else ""
    _, digits, exponent = decimal.Decimal(repr(abs(x))).normalize().as_tuple()
    digits = "".join(map(str, digits))
    if digits == "0":
        return sign + "0"
    first = exponent + len(digits) - 1  # decimal exponent of the first digit
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    scientific += "e" + ("-" if first < 0 else "+") + f"{abs(first):02d}"
    if first >= len(digits) - 1:
        fixed = digits + "0" * (first - len(digits) + 1)
    elif first >= 0:
        fixed = digits[: first + 1] + "." + digits[first + 1:]
    else:
        fixed = "0." + "0" * (-first - 1) + digits
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def scientific_text(x, width):
    mantissa, exponent = format(abs(x), f".{max(0, width - 9)}E").split("E")
    text = ("-" if x < 0 else " ") + mantissa + "E" + exponent[0] + exponent[1:].zfill(4)
    return text.rjust(width)


def main():
    print("// tools/gen_number_text_reference.py > tests/core/stringl_numbers_reference.inc")
    print()
    print("// value, shortest round-trip text")
    print("const TShortestRow kShortest[] = {")
    for x in SHORTEST_VALUES:
        print(f'    {{{x!r}, "{shortest_text(x)}"}},')
    print("};")
    print()
    print("// value, width, scientific layout")
    print("const TScientificRow kScientific[] = {")
    for x, width in SCIENTIFIC_CASES:
        print(f'    {{{x!r}, {width}, "{scientific_text(x, width)}"}},')
    print("};")


if __name__ == "__main__":
    main()
