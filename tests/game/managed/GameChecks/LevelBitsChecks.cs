using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Receives what a MessageForwarder sends.
    public class ForwardProbe : MonoBehaviour
    {
        public int received;

        public void OnPressChange(bool value) { received++; }
        public void OnHoverChange(bool value) { received++; }
        public void OnForwardedValue(float value) { received++; }
    }

    // The small level and scene behaviours.
    public static class LevelBitsChecks
    {

        private static Mesh Quad()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-1F, 0F, 0F), new Vector3(3F, 0F, 0F), new Vector3(3F, 1F, 0F),
                                    new Vector3(-1F, 1F, 0F) };
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            mesh.RecalculateBounds();
            return mesh;
        }

        private static GameObject WithMesh(string name, Mesh mesh, float x)
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = new Vector3(x, 0F, 0F);
            holder.AddComponentOfType<MeshFilter>().sharedMesh = mesh;
            return holder;
        }

        public static void Behaviours(CheckTable table)
        {
            // Spinner: interval 0 plays every frame; interval 1 waits it out first.
            GameObject directorHolder = new GameObject("director");
            GameDirector director = directorHolder.AddComponentOfType<GameDirector>();
            GameDirector.Instance = director;
            director.soundOn = true;
            int plays = 0;
            director.playSoundAnswer = (id, volume, parent, delay) => { plays++; return null; };
            Spinner spinner = new GameObject("spinner").AddComponentOfType<Spinner>();
            spinner.sound = "tick";
            spinner.spinSpeed = new Vector3(0F, 0F, 90F);
            spinner.SendMessage("Start");
            for (int i = 0; i < 5; i++)
                spinner.SendMessage("Update");
            table.Int("interval 0: a tick every frame", plays, 5);
            spinner.sound = "";
            plays = 0;
            spinner.SendMessage("Update");
            table.Int("no sound: nothing plays", plays, 0);
            GameDirector.Instance = null;

            // QuadMeshBuilder: without applyColor the colour array goes out as it is, transparent black.
            Mesh painted = Quad();
            QuadMeshBuilder builder = WithMesh("painted", painted, 0F).AddComponentOfType<QuadMeshBuilder>();
            builder.SendMessage("Start");
            builder.color = Color.red;
            table.Same("applyColor clear: transparent black", painted.colors[2], new Color(0F, 0F, 0F, 0F));
            builder.applyColor = true;
            builder.color = Color.red;
            table.Same("applyColor set: the colour", painted.colors[2], Color.red);
            builder.alpha = 0.5F;
            table.Near("alpha repaints", painted.colors[0].a, 0.5F, 0.01F);

            // MessageForwarder: flags off send nothing; on, each handler forwards once.
            GameObject receiver = new GameObject("receiver");
            ForwardProbe probe = receiver.AddComponentOfType<ForwardProbe>();
            MessageForwarder forwarder = new GameObject("forwarder").AddComponentOfType<MessageForwarder>();
            forwarder.target = receiver;
            forwarder.OnPressChange(true);
            forwarder.OnHoverChange(false);
            forwarder.OnValueChanged(1F);
            forwarder.OnValueChosen(2F);
            table.Int("all flags clear: nothing sent", probe.received, 0);
            forwarder.forwardFirst = forwarder.forwardSecond = forwarder.forwardThird = forwarder.forwardFourth = true;
            forwarder.OnPressChange(true);
            forwarder.OnHoverChange(false);
            forwarder.OnValueChanged(1F);
            forwarder.OnValueChosen(2F);
            table.Int("all flags set: four sent", probe.received, 4);

            // SpanMarker: counted on enable, uncounted only when it was counted.
            SpanMarker.activeCount = 0;
            SpanMarker.span = Vector2.zero;
            Mesh span = Quad();
            GameObject first = WithMesh("span a", span, 10F);
            first.AddComponentOfType<SpanMarker>();
            GameObject second = WithMesh("span b", span, 100F);
            second.AddComponentOfType<SpanMarker>();
            GameObject bare = new GameObject("span without mesh");
            bare.AddComponentOfType<SpanMarker>();
            table.Int("two markers with meshes count", SpanMarker.activeCount, 2);
            table.Same("the later one's extent", SpanMarker.span, new Vector2(99F, 103F));
            first.SetActive(false);
            table.Int("one disabled: 1", SpanMarker.activeCount, 1);
            table.Same("the span stays", SpanMarker.span, new Vector2(99F, 103F));
            bare.SetActive(false);
            first.SetActive(false);
            table.Int("an uncounted or repeated disable takes nothing off", SpanMarker.activeCount, 1);
            first.SetActive(true);
            first.SetActive(false);
            first.SetActive(true);
            table.Int("a pooled piece reused counts once", SpanMarker.activeCount, 2);

            // Collider2DEnabler and SlotRecord.
            GameObject body = new GameObject("collider");
            BoxCollider2D box = body.AddComponentOfType<BoxCollider2D>();
            box.enabled = false;
            body.AddComponentOfType<Collider2DEnabler>();
            table.Bool("a disabled collider is switched on", box.enabled, true);
            SlotRecord record = new SlotRecord();
            table.Int("32 slots", record.slots.Length, 32);
            table.Int("all 0", Array.FindIndex(record.slots, v => v != 0), -1);

            Object.DestroyImmediate(directorHolder);
            Object.DestroyImmediate(spinner.gameObject);
            Object.DestroyImmediate(builder.gameObject);
            Object.DestroyImmediate(receiver);
            Object.DestroyImmediate(forwarder.gameObject);
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            Object.DestroyImmediate(bare);
            Object.DestroyImmediate(body);
        }
    }
}
