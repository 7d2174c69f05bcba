// The script of Orbiscribe's .html output. It reads the orbitals from the
// page's JSON block (never code: every text from the input is set as text),
// decodes their meshes and draws them with 3Dmol.js, which the page inlines
// before this script.
'use strict';
(function () {
    const data = JSON.parse(document.getElementById('orbital-data').textContent);
    const viewerBox = document.getElementById('viewer');
    const caption = document.getElementById('orbital-caption');
    const buttons = Array.from(document.querySelectorAll('button[data-orbital]'));
    const still = document.getElementById('still-picture');

    // Base64 to bytes.
    function bytesOf(text) {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i)
            bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    // One lobe: positions as three unsigned 16-bit steps per vertex from the
    // origin (little-endian), normals as two signed bytes per vertex
    // (octahedral), triangles as the zigzag LEB128 differences between
    // consecutive vertex indices.
    function decodeLobe(lobe) {
        const count = lobe.vertices;
        const positions = new DataView(bytesOf(lobe.positions).buffer);
        const normals = new Int8Array(bytesOf(lobe.normals).buffer);
        const vertexArr = new Array(count);
        const normalArr = new Array(count);
        for (let i = 0; i < count; ++i) {
            const at = 6 * i;
            vertexArr[i] = {
                x: lobe.origin[0] + positions.getUint16(at, true) * lobe.step[0],
                y: lobe.origin[1] + positions.getUint16(at + 2, true) * lobe.step[1],
                z: lobe.origin[2] + positions.getUint16(at + 4, true) * lobe.step[2],
            };
            let x = Math.max(-1, normals[2 * i] / 127);
            let y = Math.max(-1, normals[2 * i + 1] / 127);
            const z = 1 - Math.abs(x) - Math.abs(y);
            if (z < 0) {
                const folded = x;
                x = (1 - Math.abs(y)) * (folded >= 0 ? 1 : -1);
                y = (1 - Math.abs(folded)) * (y >= 0 ? 1 : -1);
            }
            const length = Math.hypot(x, y, z) || 1;
            normalArr[i] = { x: x / length, y: y / length, z: z / length };
        }
        const indices = bytesOf(lobe.indices);
        const faceArr = new Array(3 * lobe.triangles);
        let previous = 0;
        let at = 0;
        for (let k = 0; k < faceArr.length; ++k) {
            let value = 0;
            let shift = 0;
            let byte;
            do {
                byte = indices[at++];
                value += (byte & 0x7f) * Math.pow(2, shift);
                shift += 7;
            } while (byte & 0x80);
            const difference = value % 2 === 0 ? value / 2 : -(value + 1) / 2;
            previous += difference;
            faceArr[k] = previous;
        }
        return { vertexArr: vertexArr, normalArr: normalArr, faceArr: faceArr };
    }

    // The view needs WebGL. Where the browser has none (or refuses to make a
    // context, as some course platforms and locked-down browsers do), the
    // viewer cannot be made, and the page keeps its still picture and says
    // why. (No test context is made first: making one costs as much as the
    // viewer's own in a software WebGL.)
    let viewer = null;
    try {
        viewer = $3Dmol.createViewer(viewerBox, { backgroundColor: data.background, disableFog: true });
    } catch (error) {
        viewer = null;
    }
    if (!viewer) {
        for (const canvas of viewerBox.querySelectorAll('canvas'))
            canvas.remove();
        document.getElementById('webgl-note').hidden = false;
        document.body.classList.add('still-only');
        for (const button of buttons)
            button.disabled = true;
        document.body.dataset.shown = String(data.initial);
        return;
    }
    document.body.classList.add('live');
    viewer.setCameraParameters({ fov: data.fieldOfView });
    viewer.setSlab(-data.depth, data.depth);

    // The ball-and-stick model: balls in the element's colour, each bond as
    // two half sticks in the colours of the atoms they start from.
    for (const atom of data.atoms)
        viewer.addSphere({ center: { x: atom.x, y: atom.y, z: atom.z }, radius: atom.radius, color: atom.colour });
    for (const [first, second] of data.bonds) {
        const a = data.atoms[first];
        const b = data.atoms[second];
        const middle = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, z: (a.z + b.z) / 2 };
        viewer.addCylinder({ start: { x: a.x, y: a.y, z: a.z }, end: middle, radius: data.bondRadius, color: a.colour });
        viewer.addCylinder({ start: middle, end: { x: b.x, y: b.y, z: b.z }, radius: data.bondRadius, color: b.colour });
    }

    const keysHint = 'Arrow keys turn, plus and minus zoom, R resets the view.';

    // The surface's area (square Angstrom), for the page's record of what it draws.
    function meshArea(mesh) {
        const v = mesh.vertexArr;
        const f = mesh.faceArr;
        let area = 0;
        for (let t = 0; t < f.length; t += 3) {
            const a = v[f[t]], b = v[f[t + 1]], c = v[f[t + 2]];
            const ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
            area += Math.hypot(uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx) / 2;
        }
        return area;
    }

    function colourOf(hex) {
        const value = parseInt(hex.slice(1), 16);
        return { r: ((value >> 16) & 255) / 255, g: ((value >> 8) & 255) / 255, b: (value & 255) / 255 };
    }

    // Translucent lobes are drawn as one mesh, both colours, its triangles
    // sorted from the farthest to the nearest and blended without writing
    // depth, so that the far lobe (and the far side of each lobe) shows
    // through the near one. (3Dmol.js itself first writes the depth of every
    // translucent surface, and then only the nearest layer is blended.) The
    // order is that of the view when it was sorted; it is sorted again once
    // the view has turned and come to rest.
    const translucent = data.opacity < 1;
    let lobeShapes = [];
    let drawnMeshes = [null, null];
    let sortedView = null;
    let sorting = 0;

    function viewQuaternion() {
        const view = viewer.getView();
        return [view[4], view[5], view[6], view[7]];
    }

    // The triangles of `merged` from the farthest to the nearest, seen along
    // the view's rotation q (which turns the model into the camera's frame,
    // the camera looking down -z).
    function sortedFaces(merged, q) {
        const [x, y, z, w] = q;
        const zx = 2 * (x * z - w * y), zy = 2 * (y * z + w * x), zz = 1 - 2 * (x * x + y * y);
        const v = merged.vertexArr;
        const f = merged.faceArr;
        const count = f.length / 3;
        const depth = new Float64Array(count);
        const order = new Uint32Array(count);
        for (let t = 0; t < count; ++t) {
            let d = 0;
            for (let c = 0; c < 3; ++c) {
                const p = v[f[3 * t + c]];
                d += zx * p.x + zy * p.y + zz * p.z;
            }
            depth[t] = d;
            order[t] = t;
        }
        order.sort((a, b) => depth[a] - depth[b]);
        const faces = new Array(f.length);
        for (let t = 0; t < count; ++t) {
            faces[3 * t] = f[3 * order[t]];
            faces[3 * t + 1] = f[3 * order[t] + 1];
            faces[3 * t + 2] = f[3 * order[t] + 2];
        }
        return faces;
    }

    function drawLobes(meshes) {
        for (const shape of lobeShapes)
            viewer.removeShape(shape);
        lobeShapes = [];
        drawnMeshes = meshes;
        const colours = [data.positiveColour, data.negativeColour];
        if (!translucent) {
            meshes.forEach((mesh, k) => {
                if (!mesh || mesh.faceArr.length === 0)
                    return;
                lobeShapes.push(viewer.addCustom({
                    vertexArr: mesh.vertexArr, normalArr: mesh.normalArr, faceArr: mesh.faceArr,
                    color: colours[k], opacity: data.opacity,
                }));
            });
        } else {
            const merged = { vertexArr: [], normalArr: [], colorArr: [], faceArr: [] };
            meshes.forEach((mesh, k) => {
                if (!mesh)
                    return;
                const offset = merged.vertexArr.length;
                const colour = colourOf(colours[k]);
                for (let i = 0; i < mesh.vertexArr.length; ++i) {
                    merged.vertexArr.push(mesh.vertexArr[i]);
                    merged.normalArr.push(mesh.normalArr[i]);
                    merged.colorArr.push(colour);
                }
                for (const index of mesh.faceArr)
                    merged.faceArr.push(index + offset);
            });
            if (merged.faceArr.length > 0) {
                sortedView = viewQuaternion();
                merged.faceArr = sortedFaces(merged, sortedView);
                const shape = viewer.addCustom({ vertexArr: merged.vertexArr, normalArr: merged.normalArr,
                                                 colorArr: merged.colorArr, faceArr: merged.faceArr,
                                                 opacity: data.opacity });
                shape.color = undefined; // keep each vertex's own colour
                const build = shape.globj;
                shape.globj = function (group, extensions) {
                    build.call(this, group, extensions);
                    if (this.shapeObj)
                        for (const child of this.shapeObj.children)
                            if (child.material)
                                child.material.depthWrite = false;
                };
                lobeShapes.push(shape);
            }
        }
        viewer.render();
    }

    // Sorted again once the view has turned by more than about two degrees
    // and rested for a moment.
    if (translucent) {
        viewer.setViewChangeCallback(() => {
            if (!sortedView)
                return;
            const q = viewQuaternion();
            const cosine = Math.abs(q[0] * sortedView[0] + q[1] * sortedView[1] + q[2] * sortedView[2] + q[3] * sortedView[3]);
            if (cosine > 0.99985)
                return;
            clearTimeout(sorting);
            sorting = setTimeout(() => drawLobes(drawnMeshes), 150);
        });
    }

    // The threshold slider. A page carries each orbital's values on the
    // lobes' lattice, one byte a point (the sign and a logarithmic step
    // between field.low and field.high), deflated; the page unpacks them
    // when the slider is first moved and draws the lobes itself, by the
    // marching cubes of the program's own surface (the same cases, each
    // crossing placed by interpolating ln |psi| between the lattice points,
    // normals from the field's gradient). 3Dmol.js's own isosurface puts
    // every vertex on a lattice point and smooths the steps away, coarser
    // than the picture. At the threshold the page opens at, the slider shows
    // the written surface itself.
    const thresholdControl = document.getElementById('threshold-control');
    const thresholdInput = document.getElementById('threshold');
    const thresholdOutput = document.getElementById('threshold-value');
    const canUnpack = typeof DecompressionStream === 'function' && typeof Response === 'function';
    const fields = new Map();
    const sliderSteps = 60;

    function unpackedField(index) {
        if (!fields.has(index)) {
            const field = data.orbitals[index].field;
            const stream = new Blob([bytesOf(field.codes)]).stream().pipeThrough(new DecompressionStream('deflate'));
            fields.set(index, new Response(stream).arrayBuffer().then((buffer) => {
                const codes = new Uint8Array(buffer);
                const table = new Float32Array(256);
                for (let code = 0; code < 256; ++code) {
                    const magnitude = field.low * Math.pow(field.high / field.low, ((code & 0x7f) - 0.5) / 127);
                    table[code] = code & 0x80 ? -magnitude : magnitude;
                }
                const values = new Float32Array(codes.length);
                for (let i = 0; i < codes.length; ++i)
                    values[i] = table[codes[i]];
                return values;
            }));
        }
        return fields.get(index);
    }

    // One lobe at `level` (sign +1 for psi = +level, -1 for psi = -level).
    function meshFromLattice(field, values, level, sign) {
        const [nx, ny, nz] = field.counts;
        const sxy = ny * nz;
        const strides = [sxy, nz, 1];
        const edges = data.cubeTable.edges;
        const cases = data.cubeTable.cases;
        const inside = new Uint8Array(values.length);
        let any = false;
        for (let i = 0; i < values.length; ++i)
            if (sign * values[i] > level) {
                inside[i] = 1;
                any = true;
            }
        const mesh = { vertexArr: [], normalArr: [], faceArr: [] };
        if (!any)
            return mesh;
        const logLevel = Math.log(level);
        const vertexAt = new Map();
        const [ox, oy, oz] = field.origin;
        const step = field.step;
        // The lobe's value's gradient at a lattice point: central
        // differences (one-sided at the box's faces), each the mean over the
        // 3 x 3 neighbours across it, weighted 1 2 1 (a Sobel filter). The
        // one-byte values differ by up to 1.6% from psi; a plain difference
        // of two would let that mottle the shading on a fine lattice.
        const limits = [nx, ny, nz];
        const at = [0, 0, 0];
        const weights = [1, 2, 1];
        function gradient(p, i, j, k, out) {
            at[0] = i;
            at[1] = j;
            at[2] = k;
            for (let axis = 0; axis < 3; ++axis) {
                const s = strides[axis];
                const before = at[axis] > 0 ? -s : 0;
                const after = at[axis] + 1 < limits[axis] ? s : 0;
                if (after === before) {
                    out[axis] = 0;
                    continue;
                }
                const u = (axis + 1) % 3;
                const w = (axis + 2) % 3;
                let sum = 0;
                let total = 0;
                for (let du = -1; du <= 1; ++du) {
                    if (at[u] + du < 0 || at[u] + du >= limits[u])
                        continue;
                    for (let dw = -1; dw <= 1; ++dw) {
                        if (at[w] + dw < 0 || at[w] + dw >= limits[w])
                            continue;
                        const q = p + du * strides[u] + dw * strides[w];
                        const weight = weights[du + 1] * weights[dw + 1];
                        sum += weight * (values[q + after] - values[q + before]);
                        total += weight;
                    }
                }
                out[axis] = sign * sum / total / ((after - before) / s);
            }
        }
        const ga = [0, 0, 0];
        const gb = [0, 0, 0];
        function edgeVertex(i, j, k, axis) {
            const p = i * sxy + j * nz + k;
            const key = 3 * p + axis;
            const known = vertexAt.get(key);
            if (known !== undefined)
                return known;
            const q = p + strides[axis];
            const a = sign * values[p];
            const b = sign * values[q];
            let f = a > 0 && b > 0 ? (logLevel - Math.log(a)) / (Math.log(b) - Math.log(a)) : (level - a) / (b - a);
            if (!(f >= 0))
                f = 0;
            if (f > 1)
                f = 1;
            gradient(p, i, j, k, ga);
            gradient(q, i + (axis === 0), j + (axis === 1), k + (axis === 2), gb);
            // Outward: toward falling values of the lobe's own sign.
            let x = -(ga[0] + f * (gb[0] - ga[0]));
            let y = -(ga[1] + f * (gb[1] - ga[1]));
            let z = -(ga[2] + f * (gb[2] - ga[2]));
            const length = Math.hypot(x, y, z) || 1;
            mesh.vertexArr.push({
                x: ox + step * (i + (axis === 0 ? f : 0)),
                y: oy + step * (j + (axis === 1 ? f : 0)),
                z: oz + step * (k + (axis === 2 ? f : 0)),
            });
            mesh.normalArr.push({ x: x / length, y: y / length, z: z / length });
            const index = mesh.vertexArr.length - 1;
            vertexAt.set(key, index);
            return index;
        }
        const ring = new Array(12);
        for (let i = 0; i + 1 < nx; ++i)
            for (let j = 0; j + 1 < ny; ++j) {
                const row = i * sxy + j * nz;
                for (let k = 0; k + 1 < nz; ++k) {
                    const p = row + k;
                    const pattern = inside[p] | (inside[p + sxy] << 1) | (inside[p + nz] << 2) |
                                    (inside[p + sxy + nz] << 3) | (inside[p + 1] << 4) | (inside[p + sxy + 1] << 5) |
                                    (inside[p + nz + 1] << 6) | (inside[p + sxy + nz + 1] << 7);
                    if (pattern === 0 || pattern === 255)
                        continue;
                    const loops = cases[pattern];
                    for (let at = 0; at < loops.length;) {
                        const size = loops[at];
                        const apex = loops[at + 1];
                        for (let v = 0; v < size; ++v) {
                            const e = edges[loops[at + 2 + v]];
                            ring[v] = edgeVertex(i + e[0], j + e[1], k + e[2], e[3]);
                        }
                        at += 2 + size;
                        if (apex !== 255) {
                            for (let v = 1; v + 1 < size; ++v)
                                mesh.faceArr.push(ring[apex], ring[(apex + v) % size], ring[(apex + v + 1) % size]);
                            continue;
                        }
                        // Around a vertex at the loop's centre, with the mean normal.
                        const centre = { x: 0, y: 0, z: 0 };
                        const normal = { x: 0, y: 0, z: 0 };
                        for (let v = 0; v < size; ++v) {
                            const point = mesh.vertexArr[ring[v]];
                            const n = mesh.normalArr[ring[v]];
                            centre.x += point.x / size;
                            centre.y += point.y / size;
                            centre.z += point.z / size;
                            normal.x += n.x;
                            normal.y += n.y;
                            normal.z += n.z;
                        }
                        const length = Math.hypot(normal.x, normal.y, normal.z) || 1;
                        mesh.vertexArr.push(centre);
                        mesh.normalArr.push({ x: normal.x / length, y: normal.y / length, z: normal.z / length });
                        const middle = mesh.vertexArr.length - 1;
                        for (let v = 0; v < size; ++v)
                            mesh.faceArr.push(middle, ring[v], ring[(v + 1) % size]);
                    }
                }
            }
        return mesh;
    }

    let shownIndex = -1;
    const decoded = new Map();
    function writtenMeshes(index) {
        const orbital = data.orbitals[index];
        if (!decoded.has(index))
            decoded.set(index, [orbital.positive, orbital.negative].map((lobe) => (lobe ? decodeLobe(lobe) : null)));
        return decoded.get(index);
    }

    function sliderThreshold(index) {
        return data.orbitals[index].threshold * Math.pow(4, Number(thresholdInput ? thresholdInput.value : 0) / sliderSteps);
    }

    // What the view draws, recorded on it: the threshold, where the lobes
    // come from ("written" or "lattice"), their vertices and area.
    function record(level, source, meshes) {
        let vertices = 0;
        let area = 0;
        for (const mesh of meshes)
            if (mesh) {
                vertices += mesh.vertexArr.length;
                area += meshArea(mesh);
            }
        viewerBox.dataset.threshold = String(level);
        viewerBox.dataset.lobeSource = source;
        viewerBox.dataset.lobeVertices = String(vertices);
        viewerBox.dataset.lobeArea = area.toFixed(3);
    }

    function thresholdText(level) {
        return String(Number(level.toPrecision(3)));
    }

    // Draws orbital `index` at the slider's threshold; the redraws of a
    // moving slider are taken one at a time, the latest position last.
    let drawing = false;
    let wanted = null;
    function drawAtSlider(index) {
        wanted = index;
        if (drawing)
            return;
        drawing = true;
        (async () => {
            while (wanted !== null) {
                const target = wanted;
                wanted = null;
                const orbital = data.orbitals[target];
                const live = orbital.field && canUnpack;
                const level = live ? sliderThreshold(target) : orbital.threshold;
                if (thresholdOutput) {
                    thresholdOutput.textContent = thresholdText(level);
                    thresholdInput.setAttribute('aria-valuetext', thresholdText(level));
                }
                if (!thresholdInput || Number(thresholdInput.value) === 0 || !live) {
                    const meshes = writtenMeshes(target);
                    drawLobes(meshes);
                    record(orbital.threshold, 'written', meshes);
                    continue;
                }
                const values = await unpackedField(target);
                if (wanted !== null && wanted !== target)
                    continue;
                const meshes = [meshFromLattice(orbital.field, values, level, 1),
                                meshFromLattice(orbital.field, values, level, -1)];
                drawLobes(meshes);
                record(level, 'lattice', meshes);
            }
        })().finally(() => {
            drawing = false;
        });
    }

    function show(index) {
        const orbital = data.orbitals[index];
        shownIndex = index;
        if (thresholdInput)
            thresholdInput.disabled = !orbital.field || !canUnpack;
        drawAtSlider(index);
        for (const button of buttons)
            button.setAttribute('aria-pressed', String(Number(button.dataset.orbital) === index));
        // The caption is the page's live region: a screen reader hears the
        // orbital now shown.
        caption.textContent = orbital.caption;
        viewerBox.setAttribute('aria-label', '3D view of ' + orbital.caption.replace(/ {2,}/g, ', ') +
                               ': the lobes' + (data.atoms.length ? ' and the molecule' : '') + '. ' + keysHint);
        document.body.dataset.shown = String(index);
    }

    if (thresholdControl && canUnpack && data.orbitals.some((orbital) => orbital.field)) {
        thresholdControl.hidden = false;
        thresholdInput.addEventListener('input', () => drawAtSlider(shownIndex));
    }

    // The view's fourth number is the camera's distance from the centre; the
    // viewer keeps it as its own z.
    function resetView() {
        const view = data.view.slice();
        view[3] = 0;
        viewer.setView(view);
        viewer.setPerceivedDistance(data.view[3]);
        viewer.render();
    }

    // The keyboard: the view takes focus (tabindex) and turns by 10 degrees a
    // press about the screen's axes, zooms by a fifth, and resets.
    viewerBox.addEventListener('keydown', (event) => {
        if (event.altKey || event.ctrlKey || event.metaKey)
            return;
        const step = event.shiftKey ? 2 : 10;
        const turns = { ArrowLeft: [-step, 'vy'], ArrowRight: [step, 'vy'], ArrowUp: [-step, 'vx'], ArrowDown: [step, 'vx'] };
        if (turns[event.key]) {
            viewer.rotate(turns[event.key][0], turns[event.key][1]);
        } else if (event.key === '+' || event.key === '=') {
            viewer.zoom(1.2);
        } else if (event.key === '-' || event.key === '_') {
            viewer.zoom(1 / 1.2);
        } else if (event.key === 'r' || event.key === 'R') {
            resetView();
        } else {
            return;
        }
        viewer.render();
        event.preventDefault();
    });

    // Atom labels on demand: the element and the atom's number in the file.
    const labelsBox = document.getElementById('atom-labels');
    let labels = [];
    if (labelsBox) {
        labelsBox.addEventListener('change', () => {
            for (const label of labels)
                viewer.removeLabel(label);
            labels = [];
            if (labelsBox.checked)
                data.atoms.forEach((atom, k) => {
                    labels.push(viewer.addLabel(atom.symbol + (k + 1), {
                        position: { x: atom.x, y: atom.y, z: atom.z },
                        inFront: true, fontSize: 13, fontColor: '#111111',
                        backgroundColor: '#ffffff', backgroundOpacity: 0.75, showBackground: true,
                    }));
                });
            viewer.render();
        });
    }

    // Fullscreen for the view, its caption and controls, where the browser
    // (or the frame holding the page) allows it.
    const fullscreenButton = document.getElementById('fullscreen');
    const stage = document.getElementById('stage');
    if (document.fullscreenEnabled && stage.requestFullscreen) {
        fullscreenButton.hidden = false;
        fullscreenButton.addEventListener('click', () => {
            if (document.fullscreenElement)
                document.exitFullscreen();
            else
                stage.requestFullscreen().catch(() => {});
        });
        document.addEventListener('fullscreenchange', () => {
            fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
        });
    }

    // A printout carries the view as it is now: the still picture is swapped
    // for a snapshot of the canvas, captioned with the orbital shown.
    window.addEventListener('beforeprint', () => {
        if (!still)
            return;
        viewer.render();
        still.src = viewer.pngURI();
        still.alt = 'The view as printed: ' + caption.textContent;
    });

    for (const button of buttons)
        button.addEventListener('click', () => show(Number(button.dataset.orbital)));
    document.getElementById('reset-view').addEventListener('click', resetView);
    let resizing = 0;
    new ResizeObserver(() => {
        cancelAnimationFrame(resizing);
        resizing = requestAnimationFrame(() => {
            viewer.resize();
            viewer.render();
        });
    }).observe(viewerBox);
    resetView();
    show(data.initial);
})();
