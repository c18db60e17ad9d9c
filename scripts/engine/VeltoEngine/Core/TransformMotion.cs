using System;
using System.Collections;

namespace VeltoEngine
{
    public enum Space
    {
        World = 0,
        Self = 1,
    }

    // The direction and Euler-angle properties, the translate, rotate, rotate-around and look-at
    // forms and the walk over the children, built from the transform's internal calls.
    public partial class Transform
    {
        // Degrees to radians: the single-precision value of pi / 180.
        private const float kDegreesToRadians = 0.0174532924F;
        private const string kRectTransformParentWarning =
            "Parent of RectTransform is being set with parent property. Consider using the SetParent method " +
            "instead, with the worldPositionStays argument set to false. This will retain local orientation " +
            "and scale rather than world orientation and scale, which can prevent common UI scaling issues.";

        private bool IsRectTransform()
        {
            for (Type type = GetType(); type != null; type = type.BaseType)
            {
                if (type.Name == "RectTransform" && type.Namespace == "VeltoEngine")
                    return true;
            }
            return false;
        }

        public Vector3 eulerAngles
        {
            get { return rotation.eulerAngles; }
            set { rotation = Quaternion.Euler(value); }
        }

        public Vector3 right
        {
            get { return rotation * Vector3.right; }
            set { rotation = Quaternion.FromToRotation(Vector3.right, value); }
        }

        public Vector3 up
        {
            get { return rotation * Vector3.up; }
            set { rotation = Quaternion.FromToRotation(Vector3.up, value); }
        }

        public Vector3 forward
        {
            get { return rotation * Vector3.forward; }
            set { rotation = Quaternion.LookRotation(value); }
        }

        public void Translate(Vector3 translation)
        {
            Translate(translation, Space.Self);
        }

        public void Translate(float x, float y, float z)
        {
            Translate(new Vector3(x, y, z), Space.Self);
        }

        public void Translate(Vector3 translation, Space relativeTo)
        {
            if (relativeTo == Space.World)
                position = position + translation;
            else
                position = position + TransformDirection(translation);
        }

        public void Translate(float x, float y, float z, Space relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo)
                position = position + relativeTo.TransformDirection(translation);
            else
                position = position + translation;
        }

        public void Translate(float x, float y, float z, Transform relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, Space.Self);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), Space.Self);
        }

        public void Rotate(Vector3 eulerAngles, Space relativeTo)
        {
            Quaternion eulerRot = Quaternion.Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
            if (relativeTo == Space.Self)
                localRotation = localRotation * eulerRot;
            else
                rotation = rotation * ((Quaternion.Inverse(rotation) * eulerRot) * rotation);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo);
        }

        public void Rotate(Vector3 axis, float angle)
        {
            Rotate(axis, angle, Space.Self);
        }

        public void Rotate(Vector3 axis, float angle, Space relativeTo)
        {
            float radians = angle * kDegreesToRadians;
            if (relativeTo == Space.Self)
                RotateAroundInternal(transform.TransformDirection(axis), radians);
            else
                RotateAroundInternal(axis, radians);
        }

        // Moves the position on the circle about point and turns the rotation by the same angle.
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Vector3 worldPos = position;
            Quaternion q = Quaternion.AngleAxis(angle, axis);
            Vector3 dif = worldPos - point;
            dif = q * dif;
            worldPos = point + dif;
            position = worldPos;
            float radians = angle * kDegreesToRadians;
            RotateAroundInternal(axis, radians);
        }

        public void LookAt(Transform target)
        {
            LookAt(target, Vector3.up);
        }

        // A null or destroyed target changes nothing.
        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target)
                LookAt(target.position, worldUp);
        }

        public Vector3 TransformDirection(float x, float y, float z)
        {
            return TransformDirection(new Vector3(x, y, z));
        }

        public Vector3 InverseTransformDirection(float x, float y, float z)
        {
            return InverseTransformDirection(new Vector3(x, y, z));
        }

        public Vector3 TransformVector(float x, float y, float z)
        {
            return TransformVector(new Vector3(x, y, z));
        }

        public Vector3 InverseTransformVector(float x, float y, float z)
        {
            return InverseTransformVector(new Vector3(x, y, z));
        }

        public Vector3 TransformPoint(float x, float y, float z)
        {
            return TransformPoint(new Vector3(x, y, z));
        }

        public Vector3 InverseTransformPoint(float x, float y, float z)
        {
            return InverseTransformPoint(new Vector3(x, y, z));
        }

        public Transform FindChild(string name)
        {
            return Find(name);
        }

        public IEnumerator GetEnumerator()
        {
            return new ChildEnumerator(this);
        }

        // Reads the live hierarchy on every step: children added or removed during the walk move
        // where it ends.
        private sealed class ChildEnumerator : IEnumerator
        {
            private Transform outer;
            private int currentIndex = -1;

            internal ChildEnumerator(Transform outer)
            {
                this.outer = outer;
            }

            public object Current
            {
                get { return outer.GetChild(currentIndex); }
            }

            public bool MoveNext()
            {
                int childCount = outer.childCount;
                return ++currentIndex < childCount;
            }

            public void Reset()
            {
                currentIndex = -1;
            }
        }
    }
}
