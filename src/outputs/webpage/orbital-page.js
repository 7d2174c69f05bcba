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
    const decoded = new Map();
    let lobeShapes = [];
    function show(index) {
        const orbital = data.orbitals[index];
        if (!decoded.has(index))
            decoded.set(index, [orbital.positive, orbital.negative].map((lobe) => (lobe ? decodeLobe(lobe) : null)));
        for (const shape of lobeShapes)
            viewer.removeShape(shape);
        lobeShapes = [];
        const colours = [data.positiveColour, data.negativeColour];
        decoded.get(index).forEach((mesh, k) => {
            if (!mesh)
                return;
            lobeShapes.push(viewer.addCustom({
                vertexArr: mesh.vertexArr,
                normalArr: mesh.normalArr,
                faceArr: mesh.faceArr,
                color: colours[k],
                opacity: data.opacity,
            }));
        });
        viewer.render();
        for (const button of buttons)
            button.setAttribute('aria-pressed', String(Number(button.dataset.orbital) === index));
        // The caption is the page's live region: a screen reader hears the
        // orbital now shown.
        caption.textContent = orbital.caption;
        viewerBox.setAttribute('aria-label', '3D view of ' + orbital.caption.replace(/ {2,}/g, ', ') +
                               ': the lobes' + (data.atoms.length ? ' and the molecule' : '') + '. ' + keysHint);
        document.body.dataset.shown = String(index);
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
