// Opens Orbiscribe's .html pages in Debian's chromium, headless with software
// WebGL, driven by playwright-core, and judges them by what the browser shows.
//
// Usage: node judge-web-page.js check PAGE.html PICTURE.png HOSTILE.html TITLE
//   PAGE.html     several orbitals, the HOMO first shown
//   PICTURE.png   the HOMO's picture from the same camera (Orbiscribe's .png)
//   HOSTILE.html  a page whose title (TITLE) holds markup and a script
//        node judge-web-page.js screenshot PAGE.html OUT.png
// Checks: both lobe colours are drawn, where the picture draws them; another
// orbital from the list changes the picture; the page asks the network for
// nothing (with its Content-Security-Policy bypassed, so that a request the
// policy would have blocked still shows) and breaks none of its policy; the
// hostile title is shown as text, and no dialog opens.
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

// Chromium in a fresh profile. With bypassCSP the pages' own policy is not
// applied, so that whatever a page would fetch shows as a request.
async function openBrowser(bypassCSP) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiscribe-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: process.env.ORBISCRIBE_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        bypassCSP,
        viewport: { width: 1200, height: 860 },
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
    return { context, profile };
}

async function closeBrowser(browser) {
    await browser.context.close();
    fs.rmSync(browser.profile, { recursive: true, force: true });
}

// Opens `file` in a fresh page; returns the page and what it did.
async function openPage(context, file) {
    const page = await context.newPage();
    const seen = { requests: [], dialogs: [], errors: [] };
    page.on('request', (request) => seen.requests.push(request.url()));
    page.on('dialog', async (dialog) => {
        seen.dialogs.push(dialog.type() + ': ' + dialog.message());
        await dialog.dismiss();
    });
    page.on('pageerror', (error) => seen.errors.push(String(error)));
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
    await page.waitForFunction(() => document.body && document.body.dataset.shown !== undefined, null, { timeout: 60000 });
    await page.waitForTimeout(300);
    return { page, seen, url };
}

async function viewerShot(page) {
    return decodePng(await page.locator('#viewer').screenshot());
}

async function runChecks(pagePath, picturePath, hostilePath, hostileTitle) {
    const browser = await openBrowser(false);
    const bypassing = await openBrowser(true);
    try {
        // The page as a reader opens it, its policy in force.
        {
            const { page, seen } = await openPage(browser.context, pagePath);
            const violations = await page.evaluate(() => window.policyViolations);
            check(violations.length === 0, 'the page keeps its Content-Security-Policy (' + violations.join('; ') + ')');
            check(seen.errors.length === 0, 'no script error (' + seen.errors.join('; ') + ')');
            const first = await viewerShot(page);
            const picture = decodePng(fs.readFileSync(picturePath));
            for (const [name, channel] of [['red (positive)', 0], ['blue (negative)', 2]]) {
                const shown = colourRegion(first, channel);
                const drawn = colourRegion(picture, channel);
                check(shown.share > 0.02, 'the ' + name + ' lobe is drawn: ' + (100 * shown.share).toFixed(1) + '% of the viewer');
                const offset = Math.hypot(shown.x - drawn.x, shown.y - drawn.y);
                check(offset < 0.06 && Math.abs(shown.share - drawn.share) < 0.5 * drawn.share + 0.01,
                      'the ' + name + ' lobe is where the picture draws it: centre (' + shown.x.toFixed(3) + ', ' +
                      shown.y.toFixed(3) + ') against (' + drawn.x.toFixed(3) + ', ' + drawn.y.toFixed(3) +
                      '), ' + (100 * shown.share).toFixed(1) + '% against ' + (100 * drawn.share).toFixed(1) + '%');
            }
            // Another orbital from the list.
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
            const caption = await page.locator('#orbital-caption').textContent();
            check(caption === otherText, 'the caption names the orbital shown: "' + caption + '"');
            // Reset brings back the first view of the new orbital.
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
            await page.close();
        }
        // Every request the page makes, with its policy bypassed.
        {
            for (const file of [pagePath, hostilePath]) {
                const { page, seen, url } = await openPage(bypassing.context, file);
                await page.locator('button[data-orbital]').last().click();
                await page.waitForTimeout(300);
                const elsewhere = seen.requests.filter((request) => request !== url);
                check(elsewhere.length === 0, path.basename(file) + ' requests nothing but itself (' +
                      elsewhere.join(', ') + ')');
                if (file === hostilePath) {
                    const heading = await page.locator('h1').textContent();
                    check(heading === hostileTitle, 'the hostile title is shown as text: ' + JSON.stringify(heading));
                    check(await page.title() === hostileTitle, 'the window title is the same text');
                    check(await page.evaluate(() => document.scripts.length) === 3, 'the page holds its three scripts only');
                    check(seen.dialogs.length === 0, 'no dialog opened (' + seen.dialogs.join('; ') + ')');
                }
                await page.close();
            }
        }
    } finally {
        await closeBrowser(browser);
        await closeBrowser(bypassing);
    }
}

async function screenshot(pagePath, output) {
    const browser = await openBrowser(false);
    try {
        const { page } = await openPage(browser.context, pagePath);
        await page.screenshot({ path: output });
    } finally {
        await closeBrowser(browser);
    }
}

(async () => {
    const [command, ...rest] = process.argv.slice(2);
    if (command === 'check' && rest.length === 4)
        await runChecks(...rest);
    else if (command === 'screenshot' && rest.length === 2)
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
