#!/usr/bin/python3
"""Reference tables for tests/numerics/statis_distributions_test.cpp.

Values are computed with mpmath at 120 digits (cumulative functions, both tails, quantiles by
root finding) and checked against scipy.special / scipy.stats, which must agree to 1e-13 where
the value is a normal double; disagreements are reported on stderr. Shapiro-Wilk p-values come
from scipy.stats.shapiro itself (computed there in single precision). Mann-Whitney U tables are
exact integer counts. Run with Debian's /usr/bin/python3 (python3-mpmath, python3-scipy):

    tools/gen_statis_reference.py > tests/numerics/statis_distributions_reference.inc

The output is that file whole: its first line is the command, then one array per table, of the
row types the test declares.
"""
import sys

import mpmath as mp
import numpy as np
import scipy.special as sc
import scipy.stats as st

mp.mp.dps = 120
TINY = 1e-300


def f17(v):
    v = float(v)
    if v == 0:
        return "0.0"
    return repr(v)


def check(name, ours, theirs):
    ours, theirs = float(ours), float(theirs)
    if ours == theirs or (ours < 2.3e-308 and theirs < 2.3e-308):
        return
    if abs(ours - theirs) > 1e-13 * abs(ours):
        print(f"scipy differs: {name}: mpmath {ours!r} scipy {theirs!r} "
              f"rel {abs(ours - theirs) / abs(ours):.2e}", file=sys.stderr)


def usable(*values):
    return all(float(v) >= TINY for v in values if float(v) != 1.0) and any(
        float(v) > 0 for v in values)


def row(*values):
    """One initializer line, wrapped where clang-format wraps it (100 columns)."""
    items = [f17(v) for v in values]
    lines, current = [], "    {" + items[0]
    for i, item in enumerate(items[1:], 1):
        close = "}," if i == len(items) - 1 else ","
        if len(current) + 2 + len(item) + len(close) <= 100:
            current += ", " + item
        else:
            lines.append(current + ",")
            current = "     " + item
    return "\n".join(lines + [current + "},"])


COMMAND = "tools/gen_statis_reference.py > tests/numerics/statis_distributions_reference.inc"
SWITCHES = ("    // around the switches between the finite sums (few or even degrees of freedom) and the\n"
            "    // general incomplete functions, in both tails")


def emit(title, declaration, rows):
    print()
    print(f"// {title}")
    print(f"const {declaration}[] = {{")
    print("\n".join(rows))
    print("};")


# ---------------------------------------------------------------------------------------------
def normal():
    rows = []
    for x in [-37.0, -30.0, -20.0, -10.0, -5.0, -2.0, -1.0, -0.5, -1e-5, 0.0, 1e-10, 0.3, 1.0,
              1.5, 3.0, 8.0, 15.0, 37.0]:
        lo = mp.ncdf(mp.mpf(x))
        up = mp.ncdf(-mp.mpf(x))
        check(f"ndtr({x})", lo, sc.ndtr(x))
        check(f"ndtr(-{x})", up, sc.ndtr(-x))
        rows.append(row(x, lo, up))
    emit("normal: x, lower, upper", "TTailRow kNormal", rows)
    rows = []
    for p in [1e-300, 1e-100, 1e-20, 1e-10, 1e-5, 0.01, 0.1, 0.3, 0.49, 0.5 - 1e-12, 0.5 + 1e-9,
              0.7, 0.9, 0.975, 0.999, 1 - 1e-10, 1 - 2.0**-52]:
        q = mp.sqrt(2) * mp.erfinv(2 * mp.mpf(p) - 1) if 1e-5 < p < 1 - 1e-5 else None
        if q is None:
            q = mp.findroot(lambda x: mp.ncdf(x) - mp.mpf(p), sc.ndtri(p))
        check(f"ndtri({p})", q, sc.ndtri(p))
        rows.append(row(p, q))
    emit("normal quantile: p, x", "TQuantileRow kNormalQuantile", rows)


def erf():
    rows = []
    for x in [-5.0, -1.0, -1e-300, 1e-20, 1e-8, 0.1, 0.5, 0.9, 1.0, 2.0, 4.0, 6.0, 10.0, 20.0,
              26.0]:
        rows.append(row(x, mp.erf(x), mp.erfc(x)))
        check(f"erfc({x})", mp.erfc(x), sc.erfc(x))
    emit("erf: x, erf, erfc", "TErfRow kErf", rows)


def gamma_tails(a, x):
    """P by its power series (an identity, summed at 120 digits), Q by mpmath's upper gamma."""
    a, x = mp.mpf(a), mp.mpf(x)
    term, total, n = mp.mpf(1), mp.mpf(1), 0
    while term > mp.mpf(10)**-130 * total:
        n += 1
        term *= x / (a + n)
        total += term
    lower = mp.exp(a * mp.log(x) - x - mp.loggamma(a + 1)) * total
    upper = mp.gammainc(a, x, mp.inf, regularized=True)
    assert abs(lower + upper - 1) < mp.mpf(10)**-90, (a, x)
    return lower, upper


def incomplete_gamma():
    rows = []
    for a in [1e-10, 0.01, 0.5, 1.0, 2.5, 10.0, 100.0, 1e4, 1e6]:
        for factor in [1e-300, 1e-5, 0.1, 0.5, 0.9, 1.0, 1.1, 1.5, 3.0, 10.0]:
            for x in sorted({a * factor, factor, a + 5 * mp.sqrt(a) * factor}):
                x = float(x)
                if x <= 0:
                    continue
                lo, up = gamma_tails(a, x)
                if not usable(lo, up):
                    continue
                check(f"gammainc({a},{x})", lo, sc.gammainc(a, x))
                check(f"gammaincc({a},{x})", up, sc.gammaincc(a, x))
                rows.append(row(a, x, lo, up))
        for x in [700.0, 1e3]:  # deep upper tails of small shapes
            lo, up = gamma_tails(a, x)
            if usable(up):
                rows.append(row(a, x, lo, up))
    emit("incomplete gamma: a, x, P, Q", "TGammaRow kIncompleteGamma", rows)


def beta_series(a, b, x):
    """I_x(a, b) = x^a (1-x)^b / (a B(a, b)) sum (a+b)_n / (a+1)_n x^n, summed at 120 digits."""
    term, total, n = mp.mpf(1), mp.mpf(1), 0
    while True:
        term *= (a + b + n) / (a + 1 + n) * x
        total += term
        n += 1
        if term < mp.mpf(10)**-130 * total and (a + b + n) * x < a + 1 + n:
            break
    return mp.exp(a * mp.log(x) + b * mp.log(1 - x) - mp.log(a) - mp.log(mp.beta(a, b))) * total


def series_cost(a, b, x):
    if x >= 1:
        return mp.inf
    peak = max(0, ((a + b) * x - a - 1) / (1 - x))
    return peak + 300 / -mp.log(x)


def beta_tails(a, b, x):
    """Both tails of I_x(a, b); the cheaper series directly, the other one as complement,
    refused (None) where the complement would lose its precision."""
    a, b, x = mp.mpf(a), mp.mpf(b), mp.mpf(x)
    y = 1 - x
    if series_cost(a, b, x) <= series_cost(b, a, y):
        lower = beta_series(a, b, x)
        upper = 1 - lower
    else:
        upper = beta_series(b, a, y)
        lower = 1 - upper
    if min(lower, upper) < mp.mpf(10)**-100:
        return None
    return lower, upper


def incomplete_beta():
    rows = []
    pairs = [(0.5, 0.5), (1e-3, 1e3), (1e3, 1e-3), (0.01, 0.01), (2.0, 3.0), (10.0, 1e5),
             (1e5, 10.0), (100.0, 100.0), (1e4, 1e4), (0.5, 1e6), (1e3, 0.5), (1.0, 1.0),
             (5.0, 0.2), (50.0, 7.5), (1e6, 1e3), (1e5, 5e3), (4070.0, 684.0)]
    for a, b in pairs:
        mean = a / (a + b)
        for x in sorted({1e-300, 1e-100, 1e-10, 1e-3, 0.1 * mean, 0.5 * mean, 0.9 * mean, mean,
                         1.1 * mean if 1.1 * mean < 1 else 0.95, 0.5, 0.9, 0.999, 1 - 1e-10}):
            tails = beta_tails(a, b, x)
            if tails is None or not usable(*tails):
                continue
            lo, up = tails
            check(f"betainc({a},{b},{x})", lo, sc.betainc(a, b, x))
            rows.append(row(a, b, x, lo, up))
    emit("incomplete beta: a, b, x, I, 1 - I", "TBetaRow kIncompleteBeta", rows)


def solve_tail(tail, density, q, start, increasing):
    """x > 0 with tail(x) = q by Newton steps on ln(tail) in ln x (density = d tail / dx up to
    sign); starts from an approximate value (scipy's), then refines to about 100 digits."""
    q = mp.mpf(q)
    s = mp.log(mp.mpf(start))
    for _ in range(500):
        x = mp.exp(s)
        value = tail(x)
        h = mp.log(value / q)
        slope = x * density(x) / value * (1 if increasing else -1)
        step = -h / slope
        step = max(min(step, 100), -100)
        s += step
        if abs(step) < mp.mpf(10)**-50:
            return mp.exp(s)
    raise ValueError(f"no convergence for q = {q}, start {start}")


def t_density(t, df):
    return mp.gamma((df + 1) / mp.mpf(2)) / (mp.sqrt(df * mp.pi) * mp.gamma(
        mp.mpf(df) / 2)) * (1 + mp.mpf(t)**2 / df)**(-(df + 1) / mp.mpf(2))


def t_cdf(t, df):
    t = mp.mpf(t)
    if t == 0:
        return mp.mpf(0.5), mp.mpf(0.5)
    x = mp.mpf(df) / (df + t**2)
    a, half = mp.mpf(df) / 2, mp.mpf(1) / 2
    if series_cost(a, half, x) < 2e5:
        tail = beta_series(a, half, x) / 2
    else:
        tail = (1 - beta_series(half, a, 1 - x)) / 2
        if tail < mp.mpf(10)**-90:  # the complement lost its digits: integrate the density
            tail = mp.quad(lambda u: t_density(u, df), [abs(t), abs(t) + 10, mp.inf])
    return (tail, 1 - tail) if t < 0 else (1 - tail, tail)


def t_dist():
    rows, quantiles = [], []
    for df in [1, 2, 3, 5, 10, 30, 100, 1000, 100000, 10000000]:
        for t in [0.0, 1e-8, 0.1, 1.0, 2.5, 10.0, 100.0, 1e5, 1e20, 1e100, 1e299]:
            for s in (t, -t) if t else (t,):
                lo, up = t_cdf(s, df)
                if not usable(lo, up):
                    continue
                check(f"stdtr({df},{s})", lo, sc.stdtr(df, s))
                rows.append(row(df, s, lo, up, t_density(s, df)))
        for p in [1e-300, 1e-10, 0.01, 0.3, 0.5 + 1e-10, 0.7, 0.99, 1 - 1e-12]:
            if df >= 1000 and p == 1e-300:
                continue
            q = min(mp.mpf(p), 1 - mp.mpf(p))
            start = abs(sc.stdtrit(df, float(q)))
            if not 0 < start < 1e300:
                start = 1e10
            x = solve_tail(lambda t: t_cdf(t, df)[1], lambda t: t_density(t, df), q, start, False)
            quantiles.append(row(df, p, x if p > 0.5 else -x))
    rows.append(SWITCHES)
    for df in [4, 7, 40, 41]:
        for t in [-0.3, 2.0, 3.0, 6.0, 40.0]:
            lo, up = t_cdf(t, df)
            check(f"stdtr({df},{t})", lo, sc.stdtr(df, t))
            rows.append(row(df, t, lo, up, t_density(t, df)))
    emit("t: df, t, lower, upper, density", "TTRow kT", rows)
    emit("t quantile: df, p, t", "TTQuantileRow kTQuantile", quantiles)


def chi2_density(x, df):
    k, x = mp.mpf(df) / 2, mp.mpf(x)
    return mp.exp((k - 1) * mp.log(x / 2) - x / 2 - mp.loggamma(k)) / 2


def f_density(x, d1, d2):
    a, b, x = mp.mpf(d1) / 2, mp.mpf(d2) / 2, mp.mpf(x)
    w = 2 * a * x / (2 * a * x + d2)
    return mp.exp(a * mp.log(w) + b * mp.log(1 - w) - mp.log(mp.beta(a, b)) - mp.log(x))


def chi2():
    rows, quantiles = [], []
    for df in [1, 2, 3, 10, 100, 1000, 100000, 1000000]:
        for x in sorted({1e-300, 1e-10, 0.1, 0.5 * df, float(df), 2.0 * df, df + 10 * df**0.5,
                         df + 40 * df**0.5 + 40, 1000.0, 1380.0}):
            lo, up = gamma_tails(mp.mpf(df) / 2, mp.mpf(x) / 2)
            if not usable(lo, up):
                continue
            check(f"chdtr({df},{x})", lo, sc.chdtr(df, x))
            check(f"chdtrc({df},{x})", up, sc.chdtrc(df, x))
            rows.append(row(df, x, lo, up, chi2_density(x, df)))
        for p in [1e-300, 1e-10, 0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-12]:
            start = sc.chdtri(df, 1 - p)
            if not 0 < start < 1e300:
                start = df
            side = 0 if p < 0.5 else 1
            q = mp.mpf(p) if p < 0.5 else 1 - mp.mpf(p)
            x = solve_tail(lambda x: gamma_tails(mp.mpf(df) / 2, x / 2)[side],
                           lambda x: chi2_density(x, df), q, start, p < 0.5)
            quantiles.append(row(df, p, x))
    rows.append(SWITCHES)
    for df in [7, 120, 121]:
        for x in [0.3 * df, 0.9 * df, 2.0 * df, 600.0, 1390.0]:
            lo, up = gamma_tails(mp.mpf(df) / 2, mp.mpf(x) / 2)
            check(f"chdtr({df},{x})", lo, sc.chdtr(df, x))
            rows.append(row(df, x, lo, up, chi2_density(x, df)))
    emit("chi2: df, x, lower, upper, density", "TChi2Row kChi2", rows)
    emit("chi2 quantile: df, p, x", "TChi2QuantileRow kChi2Quantile", quantiles)


def beta_side(a, b, x, side):
    """I_x(a, b) (side 0) or 1 - I_x(a, b) (side 1), by the series on the side where it is cheap."""
    a, b, x = mp.mpf(a), mp.mpf(b), mp.mpf(x)
    direct = (a, b, x) if side == 0 else (b, a, 1 - x)
    other = (b, a, 1 - x) if side == 0 else (a, b, x)
    if series_cost(*direct) < 2e5:
        return beta_series(*direct)
    return 1 - beta_series(*other)


def f_cdf(x, d1, d2):
    w = mp.mpf(d1) * x / (mp.mpf(d1) * x + d2)
    return beta_tails(mp.mpf(d1) / 2, mp.mpf(d2) / 2, w)


def f_dist():
    rows, quantiles = [], []
    for d1, d2 in [(1, 1), (1, 10), (5, 2), (10, 10), (3, 1000), (1000, 3), (100, 100),
                   (10000, 10000)]:
        for x in [1e-100, 1e-10, 0.01, 0.5, 0.9, 1.0, 1.2, 2.0, 5.0, 100.0, 1e10, 1e100]:
            tails = f_cdf(mp.mpf(x), d1, d2)
            if tails is None or not usable(*tails):
                continue
            lo, up = tails
            check(f"fdtr({d1},{d2},{x})", lo, sc.fdtr(d1, d2, x))
            check(f"fdtrc({d1},{d2},{x})", up, sc.fdtrc(d1, d2, x))
            rows.append(row(d1, d2, x, lo, up, f_density(x, d1, d2)))
        for p in [1e-100, 1e-10, 0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-12]:
            start = sc.fdtri(d1, d2, p)
            if not 0 < start < 1e300:
                start = 1
            side = 0 if p < 0.5 else 1
            q = mp.mpf(p) if p < 0.5 else 1 - mp.mpf(p)
            a, b = mp.mpf(d1) / 2, mp.mpf(d2) / 2
            x = solve_tail(lambda x: beta_side(a, b, d1 * x / (d1 * x + d2), side),
                           lambda x: f_density(x, d1, d2), q, start, p < 0.5)
            quantiles.append(row(d1, d2, p, x))
    rows.append(SWITCHES)
    for d1, d2 in [(4, 7), (7, 4), (30, 100), (120, 9), (9, 121)]:
        for x in [0.05, 1.0, 5.0, 50.0]:
            lo, up = f_cdf(mp.mpf(x), d1, d2)
            check(f"fdtr({d1},{d2},{x})", lo, sc.fdtr(d1, d2, x))
            rows.append(row(d1, d2, x, lo, up, f_density(x, d1, d2)))
    emit("F: df1, df2, x, lower, upper, density", "TFRow kF", rows)
    emit("F quantile: df1, df2, p, x", "TFQuantileRow kFQuantile", quantiles)


def binomial():
    rows = []
    cases = [(10, 0.3, range(0, 10)), (1000, 0.001, [0, 1, 3, 10, 30]),
             (1000000, 0.5, [499000, 500000, 502000]), (50, 1e-10, [0, 1, 3]),
             (1000, 0.5, [10, 480, 600, 990]), (7, 0.999, [0, 3, 6])]
    for n, p, ks in cases:
        for k in ks:
            pm, nm, km = mp.mpf(p), n, k
            dens = mp.binomial(nm, km) * pm**km * (1 - pm)**(nm - km)
            tails = beta_tails(nm - km, km + 1, 1 - pm)
            if tails is None or not usable(*tails):
                continue
            lo, up = tails
            check(f"bdtr({k},{n},{p})", lo, sc.bdtr(k, n, p))
            check(f"binom.pmf({k},{n},{p})", dens, st.binom.pmf(k, n, p))
            rows.append(row(n, p, k, dens, lo, up))
    emit("binomial: n, p, k, density, P(X <= k), P(X > k)", "TBinomRow kBinom", rows)


def mann_whitney():
    # Exact counts: c(m, n, u) = c(m - 1, n, u - n) + c(m, n - 1, u).
    def counts(m, n):
        table = {(0, j): [1] for j in range(n + 1)}
        table.update({(i, 0): [1] for i in range(m + 1)})
        for i in range(1, m + 1):
            for j in range(1, n + 1):
                c = [0] * (i * j + 1)
                for u, v in enumerate(table[(i, j - 1)]):
                    c[u] += v
                for u, v in enumerate(table[(i - 1, j)]):
                    c[u + j] += v
                table[(i, j)] = c
        return table[(m, n)]

    rows = []
    for m, n, us in [(3, 4, [0, 2, 6, 11]), (5, 5, [2, 12, 20]), (8, 6, [5, 24, 40]),
                     (20, 30, [80, 250, 500]), (40, 50, [300, 1000, 1900])]:
        c = counts(m, n)
        total = sum(c)
        for u in us:
            rows.append(row(m, n, u, mp.mpf(c[u]) / total, mp.mpf(sum(c[:u + 1])) / total,
                            mp.mpf(sum(c[u + 1:])) / total))
    emit("Mann-Whitney U: n1, n2, u, P(U = u), P(U <= u), P(U > u)", "TURow kU", rows)


def mann_whitney_ties():
    # scipy's asymptotic test with continuity and tie correction: p = P(U >= u) for the first
    # sample's U (alternative "greater"); TieSum = sum of t^3 - t over groups of ties.
    rows = []
    rng = np.random.default_rng(7)
    for n1, n2 in [(6, 9), (15, 12), (40, 35)]:
        x = rng.integers(0, 8, size=n1).astype(float)
        y = rng.integers(1, 9, size=n2).astype(float)
        u = st.mannwhitneyu(x, y, alternative="greater", method="asymptotic").statistic
        p = st.mannwhitneyu(x, y, alternative="greater", method="asymptotic").pvalue
        _, counts = np.unique(np.concatenate([x, y]), return_counts=True)
        tie_sum = float(np.sum(counts.astype(float)**3 - counts))
        rows.append(row(n1, n2, u, tie_sum, p))
    emit("Mann-Whitney with ties (scipy asymptotic, greater): n1, n2, U, TieSum, P(U >= U)",
         "TUTiesRow kUTies", rows)


def shapiro():
    rows = []
    rng = np.random.default_rng(20261212)
    for n in [3, 4, 5, 8, 11, 12, 20, 50, 200, 1000, 4000]:
        for kind in ("normal", "exponential"):
            x = rng.normal(size=n) if kind == "normal" else rng.exponential(size=n)
            w, p = st.shapiro(x)
            rows.append(row(n, w, p))
    emit("Shapiro-Wilk (scipy.stats.shapiro, single precision): n, W, p", "TShapiroRow kShapiro",
         rows)


SECTIONS = [normal, erf, incomplete_gamma, incomplete_beta, t_dist, chi2, f_dist, binomial,
            mann_whitney, mann_whitney_ties, shapiro]

if __name__ == "__main__":
    # Optional arguments name the sections to generate (default: all, the whole file).
    wanted = set(sys.argv[1:])
    if not wanted:
        print(f"// {COMMAND}")
    for section in SECTIONS:
        if not wanted or section.__name__ in wanted:
            section()
