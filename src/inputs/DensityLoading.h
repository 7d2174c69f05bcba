#pragma once

#include "inputs/DensityKind.h"
#include "inputs/InputDocument.h"

#include <string>
#include <variant>
#include <vector>

namespace orbiscribe {

// One orbital's share of a density: its spin set, number and weight
// (electrons in it, negative for the beta part of a spin density).
struct DensityTerm {
    Spin spin = Spin::Alpha;
    int moNumber = 0;
    double weight = 0.0;
};

// The occupied orbitals that make up a density of the document, from the
// occupations the file gives (Molden's Occup=, MOPAC's printed
// occupancies) or, where it gives none, from its electron counts: in a
// restricted set every orbital up to the HOMO holds two electrons, one of
// each spin; an orbital with one electron (or any other fraction up to one)
// holds alpha spin only. The error names the file when it tells no
// occupations (a cube file) or none of the kind asked for.
std::variant<std::vector<DensityTerm>, std::string> densityTerms(const InputDocument& document, DensityKind kind);

// The model of the density, in Angstrom (not yet scaled): its parts one
// orbital each (OrbitalModel::densityParts). A formatted checkpoint's own
// density matrices ("Total SCF Density", "Spin SCF Density") are used where
// it has them, each split into its eigenvectors, P = sum_k n_k v_k v_k^T,
// and the vectors whose n_k is not negligible drawn as orbitals with weights
// n_k: as many as the occupied orbitals, so never dearer than the matrix.
std::variant<OrbitalModel, std::string> loadDensityModel(const InputDocument& document, DensityKind kind,
                                                         const ParameterChoice& parameters, WarningSink& warnings);

// The eigenvalues and eigenvectors (row k: vector k) of a symmetric matrix
// given by its lower triangle, row by row (cyclic Jacobi rotations).
struct SymmetricEigen {
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
};
SymmetricEigen symmetricEigen(const std::vector<double>& lowerTriangle, int size);

} // namespace orbiscribe
