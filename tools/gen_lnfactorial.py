#!/usr/bin/python3
"""Prints the initialiser of uc_LnFactorial (core/univconst.cpp): ln(n!) for n = 0..1000,
rounded to 15 significant decimal digits.

The logarithm is taken of the exact integer n! with the decimal module at 40 digits, so the
rounding to 15 digits is correct even where a double-precision lgamma would be off by one unit
in the last place."""
import decimal
import math

SIGNIFICANT_DIGITS = 15


def ln_factorial_rounded(n: int) -> str:
    if n < 2:
        return "0.0"
    with decimal.localcontext() as ctx:
        ctx.prec = 40
        exact = decimal.Decimal(math.factorial(n)).ln()
    quantum = decimal.Decimal(1).scaleb(exact.adjusted() - SIGNIFICANT_DIGITS + 1)
    return str(exact.quantize(quantum, rounding=decimal.ROUND_HALF_EVEN))


def main() -> None:
    entries = [ln_factorial_rounded(n) for n in range(1001)]
    for start in range(0, len(entries), 5):
        print("    " + ", ".join(entries[start:start + 5]) + ",")


if __name__ == "__main__":
    main()
