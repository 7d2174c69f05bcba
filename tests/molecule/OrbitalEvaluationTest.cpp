/*
 * Checks the value of an orbital, a sum of Slater-type functions on atoms, together with the
 * scaling and cutoff that shape it. Atoms go into a Molecule in unscaled units, setScale then
 * moves stored lengths and basis constants into grid units, setCutoff fixes the squared reach, and
 * valueAt is sampled at grid points. Physical properties are tested first: zero beyond the cutoff,
 * independence from the scale, unit norm. The last test compares valueAt exactly with a reference
 * that spells out each rounding, and uses an all-float version to show that such a comparison can
 * detect a difference.
 */
#include "molecule/Molecule.h"

#include "MoleculeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace orbiscribe {
namespace {


constexpr int hydrogen = 0; // entries of the built-in table
constexpr int carbon = 1;
constexpr int nitrogen = 2;
constexpr int oxygen = 3;

// One atom as the tests write it: position before scaling, then the coefficients of its s and
// three p functions. The tests give hydrogen zero p coefficients, because a one-shell atom
// contributes its s term alone.
struct Atom {
    int element;
    float x, y, z;
    float s, px, py, pz;
};

// Appends at index atomCount across the molecule's parallel arrays. The position is stored as
// given, so atoms must be added before setScale, which multiplies the coordinates already present.
void addAtom(Molecule& molecule, const Atom& atom)
{
    const int i = molecule.atomCount++;
    molecule.atomElement[i] = static_cast<std::int16_t>(atom.element);
    molecule.atomX[i] = atom.x;
    molecule.atomY[i] = atom.y;
    molecule.atomZ[i] = atom.z;
    molecule.coefS[i] = atom.s;
    molecule.coefPx[i] = atom.px;
    molecule.coefPy[i] = atom.py;
    molecule.coefPz[i] = atom.pz;
}

class OrbitalEvaluationTest : public ::testing::Test {
protected:
    void add(const Atom& atom) { addAtom(molecule, atom); }

    Molecule molecule{BasisParameters::builtInPm3()}; // built-in table: H, C, N, O
};

TEST_F(OrbitalEvaluationTest, CutoffSquaredFollowsScaleAndCutoff)
{
    EXPECT_EQ(1.0f, molecule.gridScale);
    EXPECT_EQ(12.0f, molecule.cutoffSquared);

    struct Case {
        float scale;
        std::optional<float> cutoff;
        float cutoffSquared;
    };
    // The expected value is (cutoff * scale) squared: 3.5 at scale 4 gives 14 * 14 = 196. Without
    // a cutoff the default 12 grows with the square of the scale, so scale 3 gives 12 * 9 = 108.
    const Case cases[] = {
        {4, 3.5f, 196}, {1, std::nullopt, 12}, {4, std::nullopt, 192},
        {3, std::nullopt, 108}, {2, 1.5f, 9}, {1, 2.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Molecule fresh(BasisParameters::builtInPm3());
        fresh.setScale(c.scale);
        if (c.cutoff)
            fresh.setCutoff(*c.cutoff);
        EXPECT_EQ(c.scale, fresh.gridScale);
        EXPECT_EQ(c.cutoffSquared, fresh.cutoffSquared);
    }
}

TEST_F(OrbitalEvaluationTest, SetScaleMovesLengthsIntoGridUnitsAndKeepsTheHydrogenFactor)
{
    add({carbon, 1.5f, -0.25f, 2.0f, 0, 0, 0, 0});
    add({hydrogen, -0.7f, 0.3f, 0.1f, 0, 0, 0, 0});
    // A copy, since setScale changes the basis in place and the checks below need the old
    // constants.
    const BasisParameters before = molecule.basis;
    const float scale = 3.0f;
    molecule.setScale(scale);

    EXPECT_FLOAT_EQ(4.5f, molecule.atomX[0]);
    EXPECT_FLOAT_EQ(-0.75f, molecule.atomY[0]);
    EXPECT_FLOAT_EQ(6.0f, molecule.atomZ[0]);
    EXPECT_FLOAT_EQ(-2.1f, molecule.atomX[1]);
    for (int e : {hydrogen, carbon, nitrogen, oxygen}) {
        SCOPED_TRACE(e);
        EXPECT_FLOAT_EQ(before.zetaS[e] / scale, molecule.basis.zetaS[e]);
        // A 1s function has no factor r, and its exponent is unchanged because zeta shrinks as r
        // grows. The other functions carry one factor of length (r, dx, dy or dz), which grows
        // with the scale, so their norms are divided by it.
        if (e == hydrogen) {
            EXPECT_EQ(before.normS[e], molecule.basis.normS[e]);
        } else {
            EXPECT_FLOAT_EQ(before.zetaP[e] / scale, molecule.basis.zetaP[e]);
            EXPECT_FLOAT_EQ(before.normS[e] / scale, molecule.basis.normS[e]);
            EXPECT_FLOAT_EQ(before.normP[e] / scale, molecule.basis.normP[e]);
        }
    }
}

TEST_F(OrbitalEvaluationTest, ValueIsExactlyZeroWhereNoAtomReaches)
{
    EXPECT_EQ(0.0f, molecule.valueAt(0, 0, 0));
    EXPECT_EQ(0.0f, molecule.valueAt(1.5f, -2, 7));

    add({hydrogen, 0, 0, 0, 0.8f, 0, 0, 0});
    add({carbon, 0, 0, 0, 0.5f, 0.5f, -0.5f, 0.5f});
    molecule.setCutoff(2.0f); // cutoffSquared 4
    ASSERT_EQ(4.0f, molecule.cutoffSquared);
    // Far away, exactly on the cutoff sphere (also when r^2 is 4 only after
    // rounding to float), and just inside it.
    EXPECT_EQ(0.0f, molecule.valueAt(50, 50, 50));
    // The cutoff test is strict: r^2 = 4 is not below 4, so a point on the sphere counts as
    // outside, while 1.999 squared is about 3.996 and counts.
    EXPECT_EQ(0.0f, molecule.valueAt(2, 0, 0));
    EXPECT_EQ(0.0f, molecule.valueAt(0, -2, 0));
    EXPECT_EQ(0.0f, molecule.valueAt(1.2f, 1.6f, 0));
    EXPECT_NE(0.0f, molecule.valueAt(1.999f, 0, 0));
}

TEST_F(OrbitalEvaluationTest, AtAnAtomOnlyTheOneShellFunctionContributes)
{
    add({hydrogen, 1.0f, 2.0f, 3.0f, 0.7f, 0, 0, 0});
    // At r = 0 the exponential is 1, leaving coefficient times norm. The product is formed in
    // double and rounded once, as valueAt does, so exact equality holds.
    EXPECT_EQ(static_cast<float>(static_cast<double>(0.7f) * molecule.basis.normS[hydrogen]),
              molecule.valueAt(1.0f, 2.0f, 3.0f));

    Molecule heavy(BasisParameters::builtInPm3());
    // The 2s term is multiplied by r and the p terms by dx, dy and dz, so at the nucleus they all
    // vanish despite nonzero coefficients.
    addAtom(heavy, {oxygen, -1.0f, 0.5f, 2.0f, 0.9f, -0.6f, 0.4f, 1.0f});
    const float atCentre = heavy.valueAt(-1.0f, 0.5f, 2.0f);
    EXPECT_EQ(0.0f, atCentre);
    EXPECT_FALSE(std::isnan(atCentre));
}

TEST_F(OrbitalEvaluationTest, ValueOneAngstromFromAnAtomDoesNotDependOnTheScale)
{
    const Atom atoms[] = {
        {carbon, 0.3f, -0.2f, 0.1f, 0.5f, 0.4f, -0.3f, 0.2f},
        {hydrogen, 1.1f, 0.4f, -0.5f, -0.6f, 0, 0, 0},
        {nitrogen, -0.9f, 0.8f, 0.6f, 0.1f, -0.7f, 0.2f, 0.3f},
    };
    // Unit vectors. The farthest pair of atoms is about 2.32 apart, so a point at distance 1 from
    // one is at most 3.32 from another, inside the 3.5 cutoff at both scales.
    const float directions[][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0.6f, 0, 0.8f}, {2.0f / 3, -1.0f / 3, 2.0f / 3}};

    Molecule scaled(BasisParameters::builtInPm3());
    for (const Atom& atom : atoms) {
        add(atom);
        addAtom(scaled, atom);
    }
    molecule.setScale(1);
    molecule.setCutoff(3.5f);
    scaled.setScale(4);
    scaled.setCutoff(3.5f);

    for (const Atom& atom : atoms) {
        for (const auto& d : directions) {
            const float x = atom.x + d[0], y = atom.y + d[1], z = atom.z + d[2];
            const float unscaledValue = molecule.valueAt(x, y, z);
            const float scaledValue = scaled.valueAt(4 * x, 4 * y, 4 * z);
            // Without this, two zeros would agree and the comparison would prove nothing.
            EXPECT_NE(0.0f, unscaledValue);
            EXPECT_NEAR(unscaledValue, scaledValue, 1e-6f * std::fabs(unscaledValue) + 1e-9f)
                << atom.element << " " << d[0] << " " << d[1] << " " << d[2];
        }
    }
}

// The functions are normalised Slater functions in bohr^-3/2: the integral of
// psi^2 over space, taken in bohr^3, is 1 whatever the scale.
TEST_F(OrbitalEvaluationTest, SingleFunctionsIntegrateToOne)
{
    const double bohr = 0.52918; // Angstrom
    struct Function {
        const char* name;
        Atom atom;
    };
    const Function functions[] = {
        {"H 1s", {hydrogen, 0, 0, 0, 1, 0, 0, 0}},
        {"C 2s", {carbon, 0, 0, 0, 1, 0, 0, 0}},
        {"C 2px", {carbon, 0, 0, 0, 0, 1, 0, 0}},
        {"O 2pz", {oxygen, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (float scale : {1.0f, 3.0f}) {
        for (const Function& function : functions) {
            SCOPED_TRACE(std::string(function.name) + " at scale " + std::to_string(scale));
            Molecule single(BasisParameters::builtInPm3());
            addAtom(single, function.atom);
            single.setScale(scale);
            // The farthest sample lies about 10.9 Angstrom from the atom, so this cutoff removes
            // nothing from the integral.
            single.setCutoff(20.0f);

            // psi^2 is even in x, y and z: one octant, midpoints of cells of
            // 0.2 bohr out to 12 bohr.
            const double stepBohr = 0.2;
            const int cells = 60;
            // Samples are placed in grid units but weighted in bohr^3 below. At scale 3 the step
            // is 0.2 * 0.52918 * 3, about 0.318.
            const double stepGrid = stepBohr * bohr * scale;
            double sum = 0;
            for (int i = 0; i < cells; ++i)
                for (int j = 0; j < cells; ++j)
                    for (int k = 0; k < cells; ++k) {
                        const double value = single.valueAt(static_cast<float>((i + 0.5) * stepGrid),
                                                            static_cast<float>((j + 0.5) * stepGrid),
                                                            static_cast<float>((k + 0.5) * stepGrid));
                        sum += value * value;
                    }
            EXPECT_NEAR(1.0, 8 * sum * stepBohr * stepBohr * stepBohr, 0.002);
        }
    }
}

// The rounding points, restated: differences in float, r^2 summed in double
// and rounded once, r in float, E_p in float, every term formed left to
// right in double and added to the running float value in double.
float valueWithStatedRounding(const Molecule& m, float x, float y, float z)
{
    float v = 0.0f;
    for (int i = 0; i < m.atomCount; ++i) {
        const int e = m.atomElement[i];
        const float dx = x - m.atomX[i];
        const float dy = y - m.atomY[i];
        const float dz = z - m.atomZ[i];
        // Rounded before the cutoff test, so the float value decides whether a point near the
        // sphere counts.
        const float r2 = static_cast<float>(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                            static_cast<double>(dz) * dz);
        if (!(r2 < m.cutoffSquared))
            continue;
        const float r = static_cast<float>(std::sqrt(static_cast<double>(r2)));
        const double expS = std::exp(-static_cast<double>(m.basis.zetaS[e]) * r);
        if (m.basis.shellCount[e] == 1) {
            v = static_cast<float>(v + static_cast<double>(m.coefS[i]) * m.basis.normS[e] * expS);
            continue;
        }
        // Rounded to float, unlike expS, which stays in double.
        const float expP = static_cast<float>(std::exp(-static_cast<double>(m.basis.zetaP[e]) * r));
        // Casting the coefficient first makes the whole product double; v is rounded back to float
        // after every term, so the order of terms and atoms affects the last bits.
        v = static_cast<float>(v + static_cast<double>(m.coefS[i]) * m.basis.normS[e] * r * expS);
        v = static_cast<float>(v + static_cast<double>(m.coefPx[i]) * m.basis.normP[e] * dx * expP);
        v = static_cast<float>(v + static_cast<double>(m.coefPy[i]) * m.basis.normP[e] * dy * expP);
        v = static_cast<float>(v + static_cast<double>(m.coefPz[i]) * m.basis.normP[e] * dz * expP);
    }
    return v;
}

// The same sum carried out in float throughout: a rounding point taken
// elsewhere shows up as a last-bit difference against the stated one.
float valueInFloat(const Molecule& m, float x, float y, float z)
{
    float v = 0.0f;
    for (int i = 0; i < m.atomCount; ++i) {
        const int e = m.atomElement[i];
        const float dx = x - m.atomX[i], dy = y - m.atomY[i], dz = z - m.atomZ[i];
        const float r2 = dx * dx + dy * dy + dz * dz;
        if (!(r2 < m.cutoffSquared))
            continue;
        const float r = std::sqrt(r2);
        if (m.basis.shellCount[e] == 1) {
            v += m.coefS[i] * m.basis.normS[e] * std::exp(-m.basis.zetaS[e] * r);
            continue;
        }
        const float expP = std::exp(-m.basis.zetaP[e] * r);
        v += m.coefS[i] * m.basis.normS[e] * r * std::exp(-m.basis.zetaS[e] * r);
        v += m.coefPx[i] * m.basis.normP[e] * dx * expP;
        v += m.coefPy[i] * m.basis.normP[e] * dy * expP;
        v += m.coefPz[i] * m.basis.normP[e] * dz * expP;
    }
    return v;
}

TEST_F(OrbitalEvaluationTest, ValueIsRoundedAtTheStatedPoints)
{
    add({carbon, 0.37f, -1.21f, 0.58f, 0.31f, -0.47f, 0.23f, 0.69f});
    add({hydrogen, 1.13f, 0.21f, -0.35f, -0.52f, 0, 0, 0});
    add({oxygen, -0.83f, 0.44f, 0.97f, 0.12f, 0.66f, -0.38f, -0.29f});
    molecule.setScale(3);
    molecule.setCutoff(3.5f);

    int differsFromFloat = 0;
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j)
            for (int k = -6; k <= 6; ++k) {
                // The 2197 points span about 4.6 to 5 grid units each way; some corners lie beyond
                // the 10.5 unit reach of an atom, so skipped atoms are covered too.
                const float x = 0.77f * i, y = 0.81f * j + 0.1f, z = 0.73f * k - 0.2f;
                const float value = molecule.valueAt(x, y, z);
                ASSERT_EQ(valueWithStatedRounding(molecule, x, y, z), value) << x << " " << y << " " << z;
                if (value != valueInFloat(molecule, x, y, z))
                    ++differsFromFloat;
            }
    EXPECT_GT(differsFromFloat, 0); // the comparison above can tell the two apart
}

} // namespace
} // namespace orbiscribe
