// Opens Orbiscribe's .html pages in Debian's chromium, headless with software
// WebGL, driven by playwright-core, and judges them by what the browser shows.
//
// Usage: node judge-web-page.js check PAGE.html PICTURE.png HOSTILE.html TITLE
//   PAGE.html     several orbitals, the HOMO first shown
//   PICTURE.png   the HOMO's picture from the same camera (Orbiscribe's .png)
//   HOSTILE.html  a page whose title (TITLE) holds markup and a script
//        node judge-web-page.js screenshot PAGE.html OUT.png [WIDTH HEIGHT]
// Checks: both lobe colours are drawn, where the picture draws them; another
// orbital from the list changes the picture; the page asks the network for
// nothing (with its Content-Security-Policy bypassed, so that a request the
// policy would have blocked still shows) and breaks none of its policy; the
// hostile title is shown as text, and no dialog opens; the threshold slider
// redraws the lobes (the page's own surface a step above the opening
// threshold the size of the written one) and shows its value; translucent
// lobes show the far one through the near one.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');

const failures = [];
const check = (ok, message) => {
    console.log((ok ? 'ok     ' : 'FAILED ') + message);
    if (!ok)
        failures.push(message);
};

// A PNG (8-bit RGB or RGBA, not interlaced) as width, height and RGBA bytes.
function decodePng(buffer) {
    let at = 8;
    let width = 0, height = 0, channels = 0;
    const data = [];
    while (at < buffer.length) {
        const length = buffer.readUInt32BE(at);
        const type = buffer.toString('ascii', at + 4, at + 8);
        const body = buffer.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const [depth, colourType, , , interlace] = body.subarray(8, 13);
            if (depth !== 8 || interlace !== 0 || (colourType !== 2 && colourType !== 6))
                throw new Error('unexpected PNG kind: depth ' + depth + ', colour type ' + colourType);
            channels = colourType === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(width * height * 4);
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? line[i - channels] : 0;
            const up = previous[i];
            const upLeft = i >= channels ? previous[i - channels] : 0;
            let add = 0;
            if (filter === 1) add = left;
            else if (filter === 2) add = up;
            else if (filter === 3) add = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
                add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            line[i] = (line[i] + add) & 0xff;
        }
        for (let x = 0; x < width; ++x) {
            for (let c = 0; c < 3; ++c)
                pixels[4 * (y * width + x) + c] = line[x * channels + c];
            pixels[4 * (y * width + x) + 3] = channels === 4 ? line[x * channels + 3] : 255;
        }
        previous = line;
    }
    return { width, height, pixels };
}

// Where an image shows a lobe colour: the share of its pixels and their
// centre, in fractions of the width and height. "Red" and "blue" are hues
// whatever the shading: the channel well above the other two.
function colourRegion(image, channel) {
    let count = 0, sumX = 0, sumY = 0;
    for (let y = 0; y < image.height; ++y)
        for (let x = 0; x < image.width; ++x) {
            const i = 4 * (y * image.width + x);
            const rgb = [image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]];
            const others = rgb.filter((_, k) => k !== channel);
            if (rgb[channel] >= 60 && rgb[channel] > 2 * Math.max(...others) + 20) {
                ++count;
                sumX += x;
                sumY += y;
            }
        }
    const total = image.width * image.height;
    return count === 0 ? { share: 0, x: NaN, y: NaN }
                       : { share: count / total, x: sumX / count / image.width, y: sumY / count / image.height };
}

function changedShare(a, b) {
    if (a.width !== b.width || a.height !== b.height)
        return 1;
    let changed = 0;
    for (let i = 0; i < a.pixels.length; i += 4)
        if (Math.abs(a.pixels[i] - b.pixels[i]) + Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) +
            Math.abs(a.pixels[i + 2] - b.pixels[i + 2]) > 48)
            ++changed;
    return changed / (a.width * a.height);
}

// One chromium for every check; each context is a fresh profile. With
// bypassCSP the pages' own policy is not applied, so that whatever a page
// would fetch shows as a request (and axe-core can be let in).
async function openBrowser() {
    return chromium.launch({
        executablePath: process.env.ORBISCRIBE_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
}

async function newContext(browser, options = {}) {
    return browser.newContext(Object.assign({ viewport: { width: 1200, height: 860 } }, options));
}

// Opens `file` in a fresh page; returns the page and what it did.
async function openPage(context, file, { waitForView = true } = {}) {
    const page = await context.newPage();
    const seen = { requests: [], dialogs: [], errors: [], uncaught: [] };
    page.on('request', (request) => seen.requests.push(request.url()));
    page.on('dialog', async (dialog) => {
        seen.dialogs.push(dialog.type() + ': ' + dialog.message());
        await dialog.dismiss();
    });
    page.on('pageerror', (error) => {
        seen.errors.push(String(error));
        seen.uncaught.push(String(error));
    });
    page.on('console', (message) => {
        if (message.type() === 'error')
            seen.errors.push(message.text());
    });
    await page.addInitScript(() => {
        window.policyViolations = [];
        document.addEventListener('securitypolicyviolation',
                                  (event) => window.policyViolations.push(event.violatedDirective + ' ' + event.blockedURI));
    });
    const url = 'file://' + path.resolve(file);
    await page.goto(url);
    if (waitForView) {
        await page.waitForFunction(() => document.body && document.body.dataset.shown !== undefined, null, { timeout: 60000 });
        await page.waitForTimeout(300);
    }
    return { page, seen, url };
}

async function viewerShot(page) {
    return decodePng(await page.locator('#viewer').screenshot());
}

// Both lobe colours drawn where the picture draws them.
function checkLobesLikePicture(shot, picture, what) {
    for (const [name, channel] of [['red (positive)', 0], ['blue (negative)', 2]]) {
        const shown = colourRegion(shot, channel);
        const drawn = colourRegion(picture, channel);
        check(shown.share > 0.02, what + ': the ' + name + ' lobe is drawn: ' + (100 * shown.share).toFixed(1) + '% of the view');
        const offset = Math.hypot(shown.x - drawn.x, shown.y - drawn.y);
        check(offset < 0.06 && Math.abs(shown.share - drawn.share) < 0.5 * drawn.share + 0.01,
              what + ': the ' + name + ' lobe is where the picture draws it: centre (' + shown.x.toFixed(3) + ', ' +
              shown.y.toFixed(3) + ') against (' + drawn.x.toFixed(3) + ', ' + drawn.y.toFixed(3) +
              '), ' + (100 * shown.share).toFixed(1) + '% against ' + (100 * drawn.share).toFixed(1) + '%');
    }
}

const drawn = (page) => page.evaluate(() => Object.assign({}, document.getElementById('viewer').dataset));

async function checkThresholdSlider(page, first) {
    const slider = page.locator('#threshold');
    check(await slider.isVisible() && await slider.getAttribute('type') === 'range',
          'the page shows a threshold slider (a range input)');
    const label = await page.locator('label[for="threshold"]').textContent();
    check(/threshold/i.test(label), 'the slider is labelled: "' + label + '"');
    const opened = await drawn(page);
    const level = Number(opened.threshold);
    const shownValue = async () => Number(await page.locator('#threshold-value').textContent());
    check(opened.lobeSource === 'written' && Math.abs(await shownValue() - level) < 0.005 * level,
          'at first the written lobes, and the threshold shown beside the slider: ' + await shownValue());
    await slider.focus();
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => document.getElementById('viewer').dataset.lobeSource === 'lattice', null,
                               { timeout: 20000 });
    const step = await drawn(page);
    const stepLevel = Number(step.threshold);
    check(stepLevel > level * 1.01 && stepLevel < level * 1.05 && Math.abs(await shownValue() - stepLevel) < 0.005 * stepLevel,
          'a right arrow on the slider raises the threshold a step, and the value shown follows: ' + await shownValue());
    const vertexRatio = Number(step.lobeVertices) / Number(opened.lobeVertices);
    const areaRatio = Number(step.lobeArea) / Number(opened.lobeArea);
    check(vertexRatio > 0.5 && vertexRatio < 2 && areaRatio > 0.9 && areaRatio < 1.02,
          'a step above the opening threshold, the page\'s own surface matches the written one: ' + step.lobeVertices +
          ' vertices against ' + opened.lobeVertices + ', area ' + step.lobeArea + ' against ' + opened.lobeArea + ' A^2');
    await page.keyboard.press('End');
    await page.waitForFunction((high) => Number(document.getElementById('viewer').dataset.threshold) > high, 3.9 * level,
                               { timeout: 20000 });
    await page.waitForTimeout(200);
    const high = await drawn(page);
    const moved = changedShare(first, await viewerShot(page));
    check(moved > 0.01 && Number(high.lobeArea) < 0.8 * Number(opened.lobeArea) &&
          Math.abs(await shownValue() - 4 * level) < 0.005 * 4 * level,
          'at the end of the slider (' + await shownValue() + ') the lobes shrink (area ' + high.lobeArea + ' A^2) and ' +
          (100 * moved).toFixed(1) + '% of the view changes');
    // Back to the middle: the written lobes again.
    await page.evaluate(() => {
        const input = document.getElementById('threshold');
        input.value = '0';
        input.dispatchEvent(new Event('input'));
    });
    await page.waitForFunction(() => document.getElementById('viewer').dataset.lobeSource === 'written');
    await page.waitForTimeout(200);
    const back = changedShare(first, await viewerShot(page));
    check(back < 0.01, 'the slider\'s middle draws the written lobes again: ' + (100 * back).toFixed(2) + '% differ');
    await page.locator('#viewer').focus();
}

// Translucent lobes (the page at --opacity 0.6, no atoms): turned so that
// the blue lobe lies in front of the red one, the red one shows through it.
// Where the lobes overlap, the pixels are purple (red and blue both above
// green), the near blue the stronger; a lobe blended over the white
// background alone keeps green level with its weaker channel.
async function checkSeeThrough(page) {
    await page.locator('#viewer').focus();
    for (const key of ['ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowRight', 'ArrowRight', 'ArrowRight'])
        await page.keyboard.press(key);
    await page.waitForTimeout(700); // the lobes are sorted again once the view rests
    const shot = await viewerShot(page);
    let mixed = 0, nearStronger = 0;
    for (let i = 0; i < shot.pixels.length; i += 4) {
        const [r, g, b] = [shot.pixels[i], shot.pixels[i + 1], shot.pixels[i + 2]];
        if (r - g > 30 && b - g > 30) {
            ++mixed;
            if (b > r)
                ++nearStronger;
        }
    }
    const share = mixed / (shot.width * shot.height);
    check(share > 0.01 && nearStronger > 0.8 * mixed,
          'at --opacity 0.6 the far (red) lobe shows through the near (blue) one: ' + (100 * share).toFixed(1) +
          '% of the view purple, ' + (mixed ? (100 * nearStronger / mixed).toFixed(0) : 0) + '% of it bluer');
}

async function box(page, selector) {
    return page.locator(selector).first().boundingBox();
}

async function runChecks(pagePath, picturePath, hostilePath, hostileTitle) {
    const browser = await openBrowser();
    const picture = decodePng(fs.readFileSync(picturePath));
    try {
        const reader = await newContext(browser);
        // The page as a reader opens it, its policy in force.
        {
            const { page, seen } = await openPage(reader, pagePath);
            const violations = await page.evaluate(() => window.policyViolations);
            check(violations.length === 0, 'the page keeps its Content-Security-Policy (' + violations.join('; ') + ')');
            check(seen.errors.length === 0, 'no script error (' + seen.errors.join('; ') + ')');
            check(!(await page.locator('#still-picture').isVisible()), 'the still picture is hidden while the view draws');
            const first = await viewerShot(page);
            checkLobesLikePicture(first, picture, 'WebGL view');

            // The keyboard: the view takes focus from Tab; arrows turn, + zooms, R resets.
            await page.locator('body').click({ position: { x: 5, y: 5 } });
            let focused = '';
            for (let presses = 0; presses < 6 && focused !== 'viewer'; ++presses) {
                await page.keyboard.press('Tab');
                focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
            }
            check(focused === 'viewer', 'Tab brings the focus to the view');
            for (const [keys, what] of [[['ArrowRight', 'ArrowRight', 'ArrowRight'], 'right arrow turns'],
                                        [['ArrowUp', 'ArrowUp', 'ArrowUp'], 'up arrow turns'],
                                        [['+', '+'], '+ zooms']]) {
                for (const key of keys)
                    await page.keyboard.press(key);
                await page.waitForTimeout(200);
                const moved = changedShare(first, await viewerShot(page));
                check(moved > 0.01, 'on the view, ' + what + ' it: ' + (100 * moved).toFixed(1) + '% changed');
                await page.keyboard.press('r');
                await page.waitForTimeout(200);
                const back = changedShare(first, await viewerShot(page));
                check(back < 0.01, 'R resets the view after "' + what + '": ' + (100 * back).toFixed(2) + '% differ');
            }
            check(await page.evaluate(() => window.scrollY) === 0, 'the keys do not scroll the page');

            // The threshold slider: labelled, its value beside it, moved by
            // the keyboard; one step above the threshold the page opens at,
            // the page's own surface from the carried values is the written
            // one's size; at the end of the scale it draws another surface.
            await checkThresholdSlider(page, first);

            // Another orbital from the list; the live region and the view's name follow.
            const shownBefore = await page.evaluate(() => document.body.dataset.shown);
            const other = page.locator('button[data-orbital][aria-pressed="false"]').first();
            const otherText = await other.textContent();
            await other.click();
            await page.waitForFunction((before) => document.body.dataset.shown !== before, shownBefore);
            await page.waitForTimeout(300);
            const second = await viewerShot(page);
            const changed = changedShare(first, second);
            check(changed > 0.02, 'choosing "' + otherText + '" in the list changes ' + (100 * changed).toFixed(1) +
                                  '% of the viewer');
            const caption = page.locator('#orbital-caption');
            check(await caption.textContent() === otherText, 'the caption names the orbital shown: "' + await caption.textContent() + '"');
            check(await caption.getAttribute('aria-live') === 'polite', 'the caption is a live region');
            const name = await page.locator('#viewer').getAttribute('aria-label');
            const words = otherText.trim().split(/\s+/);
            check(words.every((word) => name.includes(word)), 'the view\'s accessible name says "' + otherText + '": "' + name + '"');
            // A drag turns; Reset view brings back the first view of the new orbital.
            await page.mouse.move(300, 400);
            await page.mouse.down();
            await page.mouse.move(420, 460, { steps: 8 });
            await page.mouse.up();
            const turned = await viewerShot(page);
            check(changedShare(second, turned) > 0.01, 'dragging turns the molecule');
            await page.locator('#reset-view').click();
            await page.waitForTimeout(300);
            const reset = await viewerShot(page);
            check(changedShare(second, reset) < 0.01, 'Reset view restores the first view');

            // The legend names both signs in the lobes' colours.
            const legend = await page.locator('#legend').textContent();
            check(legend.includes('\u03c8 > 0') && legend.includes('\u03c8 < 0'), 'the legend names psi > 0 and psi < 0: "' + legend + '"');
            const swatches = await page.locator('#legend .swatch').evaluateAll(
                (spans) => spans.map((span) => getComputedStyle(span).backgroundColor));
            check(swatches[0] === 'rgb(255, 0, 0)' && swatches[1] === 'rgb(0, 0, 255)', 'the legend\'s colours are the lobes\': ' + swatches.join(', '));

            // Print to A4: the picture, the view as it is, and its caption inside the page.
            const a4 = { width: 794, height: 1123 }; // 210 x 297 mm at 96 per inch
            await page.setViewportSize(a4);
            await page.emulateMedia({ media: 'print' });
            await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
            await page.waitForTimeout(300);
            const still = await box(page, '#still-picture');
            const printedCaption = await box(page, '#orbital-caption');
            check(still !== null && still.x >= 0 && still.x + still.width <= a4.width + 0.5 && still.width > 300,
                  'printed, the picture lies within the A4 width: ' + JSON.stringify(still));
            check(printedCaption !== null && still !== null && printedCaption.y >= still.y + still.height - 1 &&
                  printedCaption.y + printedCaption.height <= a4.height && printedCaption.x + printedCaption.width <= a4.width + 0.5,
                  'printed, the caption follows the picture on the first page: ' + JSON.stringify(printedCaption));
            check(await page.locator('#viewer canvas').first().isHidden() && await page.locator('#controls').isHidden(),
                  'printed, the canvas and the controls are left out');
            const printedShot = decodePng(await page.locator('#still-picture').screenshot());
            const printedColours = [colourRegion(printedShot, 0).share, colourRegion(printedShot, 2).share];
            check(printedColours.every((share) => share > 0.02), 'printed, the picture shows both lobe colours: ' +
                  printedColours.map((share) => (100 * share).toFixed(1) + '%').join(', '));
            await page.close();
        }

        // The layout in a frame or a box of several sizes: the view, its
        // controls and the list inside, the list beside the view where there
        // is room for both and below it where there is not; nothing wider
        // than the frame.
        for (const [width, height, beside] of [[640, 480, true], [1280, 800, true], [320, 640, false]]) {
            const sized = await newContext(browser, { viewport: { width, height } });
            const { page } = await openPage(sized, pagePath);
            const view = await box(page, '#viewer');
            const reset = await box(page, '#reset-view');
            const list = await box(page, 'nav');
            const size = width + 'x' + height;
            const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
            check(overflow <= 0, size + ': nothing is wider than the frame (' + overflow + ' px over)');
            if (beside) {
                check(list.x >= view.x + view.width && list.y < view.y + view.height, size + ': the list is beside the view');
                check(reset.y + reset.height <= height && list.x + list.width <= width,
                      size + ': the view, Reset view and the list are all inside the frame');
                check(view.width * view.height > 0.3 * width * height, size + ': the view takes ' +
                      (100 * view.width * view.height / (width * height)).toFixed(0) + '% of the frame');
            } else {
                check(list.y >= view.y + view.height, size + ': the list is below the view');
                check(view.width >= 0.9 * (width - 20), size + ': the view takes the frame\'s width');
            }
            await sized.close();
        }

        // Without WebGL (a browser or a platform that refuses it) the page
        // shows its still picture and says why.
        {
            const noWebGL = await newContext(browser);
            await noWebGL.addInitScript(() => {
                for (const kind of [HTMLCanvasElement, window.OffscreenCanvas].filter(Boolean)) {
                    const original = kind.prototype.getContext;
                    kind.prototype.getContext = function (type, ...rest) {
                        return /webgl/i.test(type) ? null : original.call(this, type, ...rest);
                    };
                }
            });
            const { page, seen } = await openPage(noWebGL, pagePath);
            // The library reports the missing context on the console; the page itself must not fail.
            check(seen.uncaught.length === 0, 'without WebGL, no uncaught script error (' + seen.uncaught.join('; ') + ')');
            check(await page.locator('#webgl-note').isVisible(), 'without WebGL, the page says why the picture is still');
            check(await page.locator('#still-picture').isVisible(), 'without WebGL, the still picture shows');
            checkLobesLikePicture(decodePng(await page.locator('#still-picture').screenshot()), picture, 'still picture (no WebGL)');
            await noWebGL.close();
        }
        // Without JavaScript: the still picture, its caption and a note.
        {
            const noScript = await newContext(browser, { javaScriptEnabled: false });
            const { page } = await openPage(noScript, pagePath, { waitForView: false });
            await page.waitForLoadState('load');
            check(await page.locator('#still-picture').isVisible(), 'without JavaScript, the still picture shows');
            checkLobesLikePicture(decodePng(await page.locator('#still-picture').screenshot()), picture, 'still picture (no JavaScript)');
            check((await page.locator('#orbital-caption').textContent()).includes('HOMO'), 'without JavaScript, the caption names the HOMO');
            check(await page.locator('noscript + p, .still-note').first().isVisible() ||
                  (await page.content()).includes('JavaScript is off'), 'without JavaScript, the page says why the picture is still');
            await noScript.close();
        }

        // Every request the page makes, with its policy bypassed; axe-core's
        // accessibility rules on the page as it opens.
        {
            const bypassing = await newContext(browser, { bypassCSP: true });
            for (const file of [pagePath, hostilePath]) {
                const { page, seen, url } = await openPage(bypassing, file);
                await page.locator('button[data-orbital]').last().click();
                await page.waitForTimeout(300);
                const elsewhere = seen.requests.filter((request) => request !== url && !request.startsWith('data:'));
                check(elsewhere.length === 0, path.basename(file) + ' requests nothing but itself (' +
                      elsewhere.join(', ') + ')');
                if (file === pagePath) {
                    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
                    const result = await page.evaluate(() => window.axe.run(document));
                    check(result.violations.length === 0, 'axe-core finds no accessibility violation (' +
                          result.violations.map((v) => v.id + ': ' + v.nodes.length).join('; ') + ')');
                }
                if (file === hostilePath) {
                    await checkSeeThrough(page);
                    const heading = await page.locator('h1').textContent();
                    check(heading === hostileTitle, 'the hostile title is shown as text: ' + JSON.stringify(heading));
                    check(await page.title() === hostileTitle, 'the window title is the same text');
                    check(await page.evaluate(() => document.scripts.length) === 3, 'the page holds its three scripts only');
                    check(seen.dialogs.length === 0, 'no dialog opened (' + seen.dialogs.join('; ') + ')');
                }
                await page.close();
            }
            await bypassing.close();
        }
    } finally {
        await browser.close();
    }
}

async function screenshot(pagePath, output, width, height) {
    const browser = await openBrowser();
    try {
        const context = await newContext(browser, { viewport: { width: Number(width) || 1200, height: Number(height) || 860 } });
        const { page } = await openPage(context, pagePath);
        await page.screenshot({ path: output });
    } finally {
        await browser.close();
    }
}

(async () => {
    const [command, ...rest] = process.argv.slice(2);
    if (command === 'check' && rest.length === 4)
        await runChecks(...rest);
    else if (command === 'screenshot' && (rest.length === 2 || rest.length === 4))
        await screenshot(...rest);
    else
        throw new Error('usage: judge-web-page.js check PAGE.html PICTURE.png HOSTILE.html TITLE | screenshot PAGE.html OUT.png');
    if (failures.length > 0) {
        console.log(failures.length + ' check(s) failed');
        process.exit(1);
    }
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
